// The clipboard of the copy commands, on the real QClipboard: a password carries the mark that
// keeps it out of clipboard histories and is cleared when its time is up or the program ends, but
// never once the user has copied something else.
#include "secret_clipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <memory>

using namespace vantrel;

namespace {

// Exercises SecretClipboard on the one clipboard that all the tests here share, which is why
// init() empties it first. Most tests copy a secret, let a plain setText stand for the user where
// needed, and then trigger the clearing through clearIfOurs(), the delay or the destructor. The
// text left afterwards shows whether the clearing took place. A QClipboard needs a GUI
// application, hence QTEST_MAIN.
QClipboard *clipboard()
{
    return QGuiApplication::clipboard();
}

QByteArray hint()
{
    // Both a clipboard without data and data without this format give an empty array, so empty
    // means "not marked".
    const QMimeData *data = clipboard()->mimeData();
    return data ? data->data(SecretClipboard::hintFormat.toString()) : QByteArray();
}

} // namespace

class TestSecretClipboard : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and before each data row, so no row sees the
    // text of the one before.
    void init() { clipboard()->clear(); }

    void accountIsPlainText_passwordIsMarkedSecret()
    {
        SecretClipboard secrets(clipboard());
        secrets.copyText("alice");
        QCOMPARE(clipboard()->text(), "alice");
        QCOMPARE(hint(), QByteArray());
        QVERIFY(!secrets.isClearPending());

        // The same object now replaces the account with a password; the mark and the pending
        // clearing come with this call and not with copyText.
        secrets.copySecret("s3cret");
        QCOMPARE(clipboard()->text(), "s3cret");
        QCOMPARE(hint(), QByteArray("secret"));
        QVERIFY(secrets.isClearPending());
    }

    void clearing_takesOffOnlyOurOwnPassword_data()
    {
        QTest::addColumn<QString>("copiedSince"); // by the user, empty for nothing
        QTest::addColumn<QString>("left");
        QTest::newRow("nothing copied since") << ""
                                              << "";
        QTest::newRow("the user copied other text") << "notes"
                                                    << "notes";
        // Comparing texts would not be enough to pass this row: the clipboard holds the same
        // characters, but the user put them there, so they stay.
        QTest::newRow("the user copied the same text") << "s3cret"
                                                       << "s3cret";
    }

    void clearing_takesOffOnlyOurOwnPassword()
    {
        QFETCH(QString, copiedSince);
        QFETCH(QString, left);
        SecretClipboard secrets(clipboard());
        secrets.copySecret("s3cret");
        // An empty column means that the user did nothing; setting an empty text would itself be a
        // change of the clipboard.
        if (!copiedSince.isEmpty())
            clipboard()->setText(copiedSince);
        secrets.clearIfOurs();
        QCOMPARE(clipboard()->text(), left);
        // The clearing counts as done in every row, also where the user's text was left alone.
        QVERIFY(!secrets.isClearPending());
    }

    void theDelayRunsOutIntoTheClearing()
    {
        SecretClipboard secrets(clipboard(), std::chrono::milliseconds(1));
        secrets.copySecret("s3cret");
        // QTRY_VERIFY keeps the event loop running while it waits, so the one-millisecond delay
        // can run out and take effect.
        QTRY_VERIFY(clipboard()->text().isEmpty());
        QVERIFY(!secrets.isClearPending());
    }

    void aPasswordCopiedAgainIsTheOneCleared()
    {
        SecretClipboard secrets(clipboard());
        secrets.copySecret("first");
        // The second copy replaces the first one's claim on the clipboard. If the object still
        // went by "first", it would take "second" for foreign text and leave it there.
        secrets.copySecret("second");
        secrets.clearIfOurs();
        QCOMPARE(clipboard()->text(), QString());
    }

    void theEndOfTheProgramClearsIt_data()
    {
        QTest::addColumn<bool>("userCopiedSince");
        QTest::newRow("still ours") << false;
        QTest::newRow("the user's since") << true;
    }

    void theEndOfTheProgramClearsIt()
    {
        QFETCH(bool, userCopiedSince);
        // Held by pointer so that the destructor can run at a chosen point below, in place of the
        // program's end.
        auto secrets = std::make_unique<SecretClipboard>(clipboard());
        secrets->copySecret("s3cret");
        if (userCopiedSince)
            clipboard()->setText("mine");
        secrets.reset();
        QCOMPARE(clipboard()->text(), userCopiedSince ? "mine" : "");
    }
};

QTEST_MAIN(TestSecretClipboard)
#include "tst_secret_clipboard.moc"
