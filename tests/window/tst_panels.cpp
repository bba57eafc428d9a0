// The panels on their own, without the main window: a record panel adds and modifies rows through
// the edit session, and the site panel gives back what it was given, undecryptable passwords as
// stored.
#include "account_store.h"
#include "entry_edit_session.h"
#include "entry_view.h"
#include "password_edit.h"
#include "record_panel.h"
#include "record_table_model.h"
#include "recording_launcher.h"
#include "scripted_prompter.h"
#include "secret_clipboard.h"
#include "site_panel.h"
#include "status_messages.h"
#include "test_files.h"
#include "window_services.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// Drives two window panels on a bare parent widget, with an entry view that does nothing and a
// temporary catalogue on disk. Surroundings builds the services first, then the store and the edit
// session, and a test hands these to the panel it creates. Input goes through child controls found
// by object name, and results are read back from the panel and the session. The record test has to
// show an entry in the session before it fills in a row.
class NoView final : public EntryView
{
public:
    void showAbout() override {}
    void showEntry(std::optional<EntryType>, const EntryContent &) override {}
    void showNewEntry(EntryType) override {}
    EntryContent enteredContent(EntryType) const override { return {}; }
};

// What a panel needs around it: the services, and a session on a folder with one general entry.
struct Surroundings
{
    // Members are destroyed in reverse order, so the session goes before the store it was built
    // on, and the folders go last.
    QTemporaryDir folder, keys;
    ScriptedPrompter prompter;
    RecordingLauncher launcher;
    QLabel pane;
    StatusMessages status{&pane};
    SecretClipboard clipboard{QGuiApplication::clipboard()};
    WindowServices services{prompter, launcher, status, clipboard};
    NoView view;
    std::unique_ptr<AccountStore> store;
    std::unique_ptr<EntryEditSession> session;
    // The tests create their panel after this object, so the panel is destroyed first and takes
    // itself off the parent, which then does not delete it a second time.
    QWidget parent;

    Surroundings()
    {
        writeCatalogue(folder.path(), "[GroupBy]\n0=G\n[G]\n0=qq\n[qq]\nImg=4\n");
        store = std::make_unique<AccountStore>(folder.path(), Catalogue::Use::ReadWrite, keys.path());
        store->loadTree();
        session = std::make_unique<EntryEditSession>(*store, prompter, view);
        parent.resize(600, 420);
    }
    // Gives null when no child has both this object name and this type.
    template <typename T = QWidget> T *control(const QWidget &panel, const char *name) const
    {
        return panel.findChild<T *>(QLatin1StringView(name));
    }
};

} // namespace

class TestPanels : public QObject
{
    Q_OBJECT

private slots:
    void recordPanel_addsAndModifiesRowsThroughTheSession()
    {
        Surroundings around;
        QVERIFY(around.session->show([&] { return around.store->tree().find("G", "qq"); }));
        RecordPanel panel(&around.parent, {0, 0, 428, 372}, recordPanelKind(EntryType::General),
                          around.services, *around.session);
        panel.show({}, {});
        // Watches from before the first click: the two signals expected below are the start and
        // the end of modifying one row.
        QSignalSpy locks(around.session.get(), &EntryEditSession::rowModificationChanged);
        auto *account = around.control<LabeledEdit>(panel, "LabeledEdit24");
        auto *confirm = around.control<QToolButton>(panel, "SpeedButton1");

        account->setText("10001");
        confirm->click();
        QCOMPARE(panel.records().size(), 1);
        QVERIFY(around.session->isChanged());

        // The menu action works on the current row, so a row has to be chosen before N10 is
        // triggered.
        panel.list()->setCurrentIndex(panel.model().index(0, 0));
        around.control<QAction>(panel, "N10")->trigger();
        QCOMPARE(account->text(), "10001");
        QCOMPARE(confirm->text(), u"确定修改"_qs);
        QCOMPARE(around.session->modifiedRow(), 0);
        account->setText("10002");
        confirm->click();
        // Still one record: confirming in this state replaces row 0 instead of appending.
        QCOMPARE(panel.records().size(), 1);
        QCOMPARE(panel.records()[0].SubItems[0], "10002");
        QCOMPARE(confirm->text(), u"添加"_qs);
        QCOMPARE(locks.count(), 2);
        QVERIFY(!around.session->isModifyingRow());
    }

    void sitePanel_givesBackWhatItShows()
    {
        Surroundings around;
        SitePanel panel(&around.parent, {0, 0, 428, 372}, around.services);
        SiteFields fields(13);
        fields[0] = "203.0.113.10";
        fields[2] = "vtp1:0000000a:AAAA";
        fields[4] = "domain-pw";
        // The second argument lists the stored values that could not be decrypted; here that is
        // field 2, which LabeledEdit3 shows as the placeholder while fields() still returns the
        // stored text.
        panel.show(fields, {fields[2]});
        auto *remote = around.control<PasswordEdit>(panel, "LabeledEdit3");
        QCOMPARE(remote->text(), undecryptableText.toString());
        QCOMPARE(panel.fields(), fields);
        panel.clear();
        QCOMPARE(panel.fields(), SiteFields(13));
        QVERIFY(!remote->isReadOnly());
    }
};

QTEST_MAIN(TestPanels)
#include "tst_panels.moc"
