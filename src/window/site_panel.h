// The site panel, RzPServer: a site entry's 13 fields in four boxes, the remote-desktop client and
// the domain address, and the copying of its passwords.
#pragma once

#include "entry_content.h"
#include "panel_layout.h"

#include <QFrame>
#include <span>

class QAction;

namespace vantrel {

class LabeledEdit;
class PasswordEdit;
class WindowServices;

class SitePanel final : public QFrame
{
    Q_OBJECT

public:
    SitePanel(QWidget *parent, QRect place, WindowServices &services);
    Q_DISABLE_COPY_MOVE(SitePanel)

    // Every control of the panel, the fields in the order of the site keys.
    static std::span<const ControlPlace> places();

    // The fields, in the order of the site keys; undecryptable holds the stored passwords that
    // this user cannot decrypt.
    void show(const SiteFields &fields, const QSet<QString> &undecryptable);
    SiteFields fields() const;
    // Every field emptied.
    void clear();

    QList<QWidget *> tabOrder() const;

signals:
    // A field changed; the site fields are tracked controls.
    void edited();

private:
    void SpeedButton2Click();
    void SpeedButton3Click();
    void addCopyCommand(PasswordEdit *editor);

    WindowServices &m_services;
    PanelControls m_controls;
    QList<LabeledEdit *> m_fields; // in the order of the site keys
};

} // namespace vantrel
