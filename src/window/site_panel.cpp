/*
 * Builds the site panel from one table and moves a site entry's values in and out of it. The
 * constructor collects the table's fields into m_fields; show, fields and tabOrder then go by that
 * index, so the table's order is the data's order. Password fields are handled apart, because they
 * carry a stored value and whether it can be decrypted. The buttons and the copy action run as
 * commands through WindowServices, so they do nothing while another command runs.
 */
#include "site_panel.h"

#include "field_keys.h"
#include "password_edit.h"
#include "remote_desktop.h"
#include "web_address.h"
#include "window_services.h"

#include <QAction>
#include <QToolButton>

namespace vantrel {

namespace {

// The boxes, then the fields in the order of the site keys, which is each box's tab order too.
constexpr ControlPlace sitePlaces[] = {
    {ControlKind::GroupBox, "RzGroupBox1", u" 3389远程桌面 ", {5, 8, 416, 67}},
    {ControlKind::GroupBox, "RzGroupBox2", u" 域名信息 ", {5, 84, 416, 72}},
    {ControlKind::GroupBox, "RzGroupBox3", u" 空间信息 ", {5, 164, 416, 68}},
    {ControlKind::GroupBox, "RzGroupBox4", u" SQL信息 ", {3, 243, 418, 71}},
    {ControlKind::Edit, "LabeledEdit1", u"IP地址", {52, 16, 121, 20}, "RzGroupBox1"},
    {ControlKind::Edit, "LabeledEdit2", u"用户名", {52, 40, 121, 20}, "RzGroupBox1"},
    {ControlKind::PasswordEdit, "LabeledEdit3", u"密码", {220, 40, 121, 20}, "RzGroupBox1"},
    {ControlKind::Edit, "LabeledEdit4", u"域名", {52, 16, 121, 20}, "RzGroupBox2"},
    {ControlKind::PasswordEdit, "LabeledEdit5", u"密码", {220, 16, 121, 20}, "RzGroupBox2"},
    {ControlKind::Edit, "LabeledEdit9", u"域名管理地址", {88, 44, 209, 20}, "RzGroupBox2"},
    {ControlKind::Edit, "LabeledEdit6", u"FTP-IP", {56, 16, 121, 20}, "RzGroupBox3"},
    {ControlKind::Edit, "LabeledEdit7", u"FTP帐户", {56, 40, 121, 20}, "RzGroupBox3"},
    {ControlKind::PasswordEdit, "LabeledEdit8", u"FTP密码", {236, 40, 105, 20}, "RzGroupBox3"},
    {ControlKind::Edit, "LabeledEdit10", u"IP", {56, 20, 121, 20}, "RzGroupBox4"},
    {ControlKind::Edit, "LabeledEdit11", u"帐户名", {56, 44, 121, 20}, "RzGroupBox4"},
    {ControlKind::PasswordEdit, "LabeledEdit12", u"密码", {236, 44, 105, 20}, "RzGroupBox4"},
    {ControlKind::Edit, "LabeledEdit16", u"数据库名", {236, 18, 105, 20}, "RzGroupBox4"},
    {ControlKind::SpeedButton, "SpeedButton2", u"启动远程桌面连接", {230, 12, 105, 22}, "RzGroupBox1"},
    {ControlKind::SpeedButton, "SpeedButton3", u"打开", {303, 42, 40, 22}, "RzGroupBox2"},
};
// Index of the first field, after the four boxes. Key 0 is LabeledEdit1 at index 4 and key 12 is
// LabeledEdit16 at index 16; a box added or a field moved shifts this mapping.
constexpr qsizetype firstField = 4;

} // namespace

std::span<const ControlPlace> SitePanel::places()
{
    return sitePlaces;
}

SitePanel::SitePanel(QWidget *parent, QRect place, WindowServices &services)
    : QFrame(parent), m_services(services), m_controls(this, "RzPServer", place, sitePlaces)
{
    QPalette text = palette();
    text.setColor(QPalette::WindowText, Qt::black);
    text.setColor(QPalette::Text, Qt::black);
    setPalette(text);
    for (qsizetype i = 0; i < siteFieldKeys().size(); ++i) {
        auto *field = m_controls.get<LabeledEdit>(sitePlaces[firstField + i].name);
        m_fields.append(field);
        // Unlike textEdited, textChanged also fires when code changes the text, so filling the
        // panel can emit edited as well.
        connect(field, &QLineEdit::textChanged, this, &SitePanel::edited);
        if (auto *password = qobject_cast<PasswordEdit *>(field)) {
            addCopyCommand(password);
            offerGeneratedPasswords(password, services);
        }
    }
    services.bind(m_controls.get<QToolButton>("SpeedButton2"), &QToolButton::clicked, this,
                  [this] { SpeedButton2Click(); });
    services.bind(m_controls.get<QToolButton>("SpeedButton3"), &QToolButton::clicked, this,
                  [this] { SpeedButton3Click(); });
}

// 复制密码, first in the field's context menu and on Ctrl+Shift+C while it has the focus.
void SitePanel::addCopyCommand(PasswordEdit *editor)
{
    auto *action = new QAction(u"复制密码[&P]"_qs, editor);
    // The 11 letters of "LabeledEdit" are cut off, so LabeledEdit12 gives CopyPassword12; a
    // shorter object name would break the precondition of sliced.
    action->setObjectName(u"CopyPassword"_qs + editor->objectName().sliced(11));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    // The four password fields share this key sequence; a wider context would make it ambiguous
    // between them.
    action->setShortcutContext(Qt::WidgetShortcut);
    editor->addAction(action);
    editor->setLeadingMenuAction(action);
    m_services.bind(action, &QAction::triggered, this, [this, editor] {
        m_services.copyPassword(editor->value(), editor->holdsUndecryptable());
    });
    // bind hands no signal arguments to its handler, so this signal, which brings the text to
    // copy, is connected directly and calls run itself.
    connect(editor, &PasswordEdit::copyRequested, this, [this, editor](const QString &text) {
        m_services.run([&] { m_services.copyPassword(text, editor->holdsUndecryptable()); });
    });
}

void SitePanel::show(const SiteFields &fields, const QSet<QString> &undecryptable)
{
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        const QString value = fields.value(i);
        // Looked up by value, so two fields that hold the same undecryptable text are both marked.
        if (auto *password = qobject_cast<PasswordEdit *>(m_fields[i]))
            password->setValue(value, undecryptable.contains(value));
        else
            m_fields[i]->showText(value);
    }
}

SiteFields SitePanel::fields() const
{
    SiteFields fields;
    for (const LabeledEdit *field : m_fields) {
        const auto *password = qobject_cast<const PasswordEdit *>(field);
        // A password field may show a message in place of what it holds, so its value is read, not
        // its visible text.
        fields << (password ? password->value() : field->text());
    }
    return fields;
}

void SitePanel::clear()
{
    show(SiteFields(), {});
}

QList<QWidget *> SitePanel::tabOrder() const
{
    // Built from iterators, since a list of LabeledEdit pointers does not convert to a list of
    // QWidget pointers.
    return {m_fields.cbegin(), m_fields.cend()};
}

void SitePanel::SpeedButton2Click()
{
    // Field 0 is LabeledEdit1, the IP address. The callback puts texts from the start itself in
    // the status bar, so only the two failures need one here.
    switch (startRemoteDesktop(m_services.launcher(), m_fields[0]->text(), this,
                               [this](const QString &text) { m_services.SetBarText(text); })) {
    case RemoteDesktopResult::Started:
        break;
    case RemoteDesktopResult::NoAddress:
        m_services.SetBarText(noRemoteAddressText.toString());
        break;
    case RemoteDesktopResult::NoClient:
        m_services.SetBarText(noRemoteClientText.toString());
        break;
    }
}

void SitePanel::SpeedButton3Click()
{
    // Fetched by name because the number is not the position: LabeledEdit9 is m_fields[5].
    m_services.openAddress(m_controls.get<LabeledEdit>("LabeledEdit9")->text(), noDomainAddressText);
}

} // namespace vantrel
