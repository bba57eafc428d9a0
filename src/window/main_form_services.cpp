// The window's links to the outside: addresses, the remote-desktop client and the update check.
#include "error_guard.h"
#include "labeled_edit.h"
#include "launcher.h"
#include "main_form.h"
#include "main_form_ui.h"
#include "main_form_ui_widgets.h"
#include "my_http.h"
#include "prompter.h"
#include "remote_desktop.h"
#include "update_check.h"
#include "web_address.h"

#include <QAction>
#include <QToolButton>

namespace vantrel {

// Connects the window to web addresses, the remote-desktop client and the update check. The
// address buttons pass an editor's text through openAddress(), which opens it or explains in the
// status bar why not. The update check is the one command that finishes later: N24Click() returns
// at once and its reply handler does the rest.
void TMainForm::connectServiceCommands()
{
    bind(ui.N20, &QAction::triggered, &TMainForm::N20Click);
    bind(ui.RzStatusPane3, &ClickLabel::clicked, &TMainForm::N20Click);
    bind(ui.N24, &QAction::triggered, &TMainForm::N24Click);
    bind(ui.SpeedButton2, &QToolButton::clicked, &TMainForm::SpeedButton2Click);
    bind(ui.SpeedButton3, &QToolButton::clicked, &TMainForm::SpeedButton3Click);
    bind(ui.SpeedButton5, &QToolButton::clicked, &TMainForm::SpeedButton5Click);
    bind(ui.SpeedButton6, &QToolButton::clicked, &TMainForm::SpeedButton6Click);
}

// The request runs on the event loop: the window stays responsive, and the command waits for its
// answer before it can be given again.
void TMainForm::N24Click()
{
    ui.N24->setEnabled(false);
    m_status->setLastingText(checkingText.toString());
    PM();
    auto *http = new TMyHttp(this, m_updateSource.deadline);
    // The reply arrives after the command has returned, so the handler captures the request object
    // by value and reports through runGuarded() itself.
    http->HttpGetS(m_updateSource.url, [this, http](const HttpReply &reply) {
        // Deletion is deferred because this code runs inside a callback of that same object.
        http->deleteLater();
        // Comes before the reply is judged, so a failed check can be repeated as well.
        ui.N24->setEnabled(true);
        const UpdateOutcome outcome = judgeVersionReply(reply);
        runGuarded(m_prompter, [&] {
            if (outcome.kind == UpdateOutcome::NewVersion) {
                SetBarText(QString()); // the check is over; the notice tells the rest
                Msg(outcome.text);
            } else {
                SetBarText(outcome.text);
            }
        });
    });
}

void TMainForm::N20Click()
{
    // The address is a constant, so the result is not examined as it is for addresses typed by the
    // user.
    openWebAddress(m_launcher, makerSiteUrl.toString());
}

void TMainForm::SpeedButton2Click()
{
    switch (startRemoteDesktop(m_launcher, ui.LabeledEdit1->text(), this,
                               [this](const QString &text) { SetBarText(text); })) {
    case RemoteDesktopResult::Started:
        break;
    case RemoteDesktopResult::NoAddress:
        SetBarText(noRemoteAddressText.toString());
        break;
    case RemoteDesktopResult::NoClient:
        SetBarText(noRemoteClientText.toString());
        break;
    }
}

// The caller supplies the text for an empty editor, since that depends on the kind of address
// asked for; a refused address gets the same text everywhere.
void TMainForm::openAddress(const QString &text, QStringView emptyText)
{
    switch (openWebAddress(m_launcher, text)) {
    case OpenResult::Opened:
        break;
    case OpenResult::Empty:
        SetBarText(emptyText.toString());
        break;
    case OpenResult::Refused:
        SetBarText(refusedAddressText.toString());
        break;
    }
}

void TMainForm::SpeedButton3Click()
{
    openAddress(ui.LabeledEdit9->text(), noDomainAddressText);
}

void TMainForm::SpeedButton5Click()
{
    // This editor is the seventh field of the trade panel; SpeedButton6Click() reads the seventh
    // of the bank panel.
    openAddress(ui.LabeledEdit22->text(), noWebAddressText);
}

void TMainForm::SpeedButton6Click()
{
    openAddress(ui.LabeledEdit17->text(), noWebAddressText);
}

} // namespace vantrel
