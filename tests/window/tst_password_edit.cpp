// A password field's text leaves it only as a password: the copy and cut keys and the context
// menu's items ask for a copy instead of filling the clipboard, and a mouse selection never fills
// the selection clipboard (checked where the platform has one: the X display this test is also run
// on). A stored password that cannot be decrypted shows a read-only placeholder.
#include "password_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

using namespace vantrel;

namespace {

// Exercises PasswordEdit in a small shown window that init() builds anew for each test function
// and data row. Keys, mouse events and context menu actions go in; the copyRequested signal, the
// clipboard and the field's text and value are read afterwards. The clipboard outlives the window
// and is shared by the tests, so a known text is put there before each one.
QClipboard *clipboard()
{
    return QGuiApplication::clipboard();
}

} // namespace

class TestPasswordEdit : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_parent;
    // Owned by m_parent and deleted with it in cleanup(), so the pointer is valid from init() to
    // the end of one test.
    PasswordEdit *m_edit = nullptr;

private slots:
    void init()
    {
        m_parent = std::make_unique<QWidget>();
        m_edit = new PasswordEdit(u"密码"_qs, m_parent.get());
        m_edit->setGeometry(60, 10, 160, 24);
        m_parent->resize(300, 60);
        m_parent->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_parent.get()));
        m_edit->setValue(u"s3cret-pw"_qs);
        // A marker: if the field filled the clipboard itself, this text would be gone.
        clipboard()->setText(u"untouched"_qs);
    }

    void cleanup() { m_parent.reset(); }

    void copyRequests_replaceTheClipboard_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("left"); // the field's text afterwards
        QTest::newRow("Ctrl+C") << "Ctrl+C"
                                << "s3cret-pw";
        QTest::newRow("Ctrl+Insert") << "Ctrl+Insert"
                                     << "s3cret-pw";
        QTest::newRow("Ctrl+X") << "Ctrl+X"
                                << "";
        QTest::newRow("menu copy") << "&Copy"
                                   << "s3cret-pw";
        QTest::newRow("menu cut") << "Cu&t"
                                  << "";
    }
    void copyRequests_replaceTheClipboard()
    {
        QFETCH(QString, how);
        QFETCH(QString, left);
        QSignalSpy requests(m_edit, &PasswordEdit::copyRequested);
        m_edit->setFocus();
        // With everything selected, the request must carry the whole password, and a cut must
        // leave the field empty.
        m_edit->selectAll();
        if (how == "Ctrl+C")
            QTest::keyClick(m_edit, Qt::Key_C, Qt::ControlModifier);
        else if (how == "Ctrl+Insert")
            QTest::keyClick(m_edit, Qt::Key_Insert, Qt::ControlModifier);
        else if (how == "Ctrl+X")
            QTest::keyClick(m_edit, Qt::Key_X, Qt::ControlModifier);
        else {
            // The caller owns the menu, and the items found in it live no longer than it does.
            const std::unique_ptr<QMenu> menu(m_edit->createContextMenu());
            // Qt translates the standard items in the QLineEdit context. The item's text can go on
            // with a tab and the shortcut, hence the comparison of its start alone.
            const QString caption = QCoreApplication::translate("QLineEdit", how.toLatin1());
            QAction *item = nullptr;
            for (QAction *action : menu->actions()) {
                if (action->text().startsWith(caption))
                    item = action;
            }
            QVERIFY(item);
            QVERIFY(item->isEnabled());
            item->trigger();
        }
        QCOMPARE(requests.count(), 1);
        QCOMPARE(requests[0][0].toString(), "s3cret-pw");
        QCOMPARE(clipboard()->text(), "untouched");
        QCOMPARE(m_edit->text(), left);
    }

    void nothingSelected_asksForNothing()
    {
        QSignalSpy requests(m_edit, &PasswordEdit::copyRequested);
        m_edit->setFocus();
        m_edit->deselect();
        QTest::keyClick(m_edit, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(requests.count(), 0);
    }

    void undecryptable_showsAReadOnlyPlaceholder_andGivesTheStoredValueBack()
    {
        // Taken before the placeholder appears, to show that the background changes with it and
        // comes back after clearValue().
        const QPalette editable = m_edit->palette();
        m_edit->setValue(u"vtp1:0000000a:AAAA"_qs, true);
        QCOMPARE(m_edit->text(), undecryptableText.toString());
        QVERIFY(m_edit->isReadOnly());
        QVERIFY(m_edit->holdsUndecryptable());
        // text() and value() differ in this state: the first is the placeholder, the second the
        // stored string, which typing must not alter.
        QCOMPARE(m_edit->value(), u"vtp1:0000000a:AAAA"_qs);
        QVERIFY(m_edit->palette().color(QPalette::Base) != editable.color(QPalette::Base));
        QTest::keyClicks(m_edit, "typed");
        QCOMPARE(m_edit->value(), u"vtp1:0000000a:AAAA"_qs);

        m_edit->clearValue();
        QVERIFY(!m_edit->isReadOnly());
        QVERIFY(!m_edit->holdsUndecryptable());
        QCOMPARE(m_edit->value(), QString());
        QCOMPARE(m_edit->palette().color(QPalette::Base), editable.color(QPalette::Base));
    }

    void longValue_showsItsStart()
    {
        // 225 characters, far wider than the 160 pixel field. QLineEdit leaves the cursor at the
        // end after setText(), which would scroll to the tail, so the cursor has to be put back to
        // 0.
        const QString address = u"https://"_qs + QString(200, u'x') + u".example.cn/admin"_qs;
        m_edit->setValue(address);
        QCOMPARE(m_edit->cursorPosition(), 0);
    }

    void selection_neverReachesTheSelectionClipboard_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("double click") << "double click";
        QTest::newRow("Shift+End") << "Shift+End";
        QTest::newRow("Ctrl+A") << "Ctrl+A";
    }
    // A plain field beside it shows that the platform fills the selection clipboard that way, so
    // the password field's check can fail.
    void selection_neverReachesTheSelectionClipboard()
    {
        QFETCH(QString, how);
        if (!clipboard()->supportsSelection())
            QSKIP("this platform has no selection clipboard; the X display run checks it");
        auto *plain = new LabeledEdit(u"帐号"_qs, m_parent.get());
        plain->setGeometry(60, 34, 160, 24);
        plain->setText(u"account-name"_qs);
        plain->show();
        // The plain field goes first, so that the gesture is known to work before the password
        // field is judged by it.
        for (LabeledEdit *field : std::initializer_list<LabeledEdit *>{plain, m_edit}) {
            // Without this reset the password field's turn would start with the plain field's
            // selection still there. The wait is for platforms that hand the selection over with a
            // delay.
            clipboard()->setText(u"before"_qs, QClipboard::Selection);
            QTRY_COMPARE(clipboard()->text(QClipboard::Selection), "before");
            field->setFocus();
            // Shift+End selects from the cursor onwards, so starting at 0 takes in the whole text.
            field->setCursorPosition(0);
            if (how == "double click") {
                QTest::mouseDClick(field, Qt::LeftButton, {}, QPoint(20, 12));
                QTest::mouseRelease(field, Qt::LeftButton, {}, QPoint(20, 12));
            } else if (how == "Shift+End") {
                QTest::keyClick(field, Qt::Key_End, Qt::ShiftModifier);
            } else {
                QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            }
            // With nothing selected, the password field's check would pass without testing
            // anything.
            QVERIFY(field->hasSelectedText());
            // Looks for a part of the password, because a double click may select one word of it,
            // such as "s3cret", and not the rest.
            if (field == plain)
                QTRY_COMPARE(clipboard()->text(QClipboard::Selection), field->selectedText());
            else
                QVERIFY(!clipboard()->text(QClipboard::Selection).contains(u"s3cret"_qs));
        }
    }
};

QTEST_MAIN(TestPasswordEdit)
#include "tst_password_edit.moc"
