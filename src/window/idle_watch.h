// Watches the program's keyboard and mouse input and says when there has been none for a while.
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

namespace vantrel {

class IdleWatch final : public QObject
{
    Q_OBJECT

public:
    // Watches every input event of the application from now on.
    explicit IdleWatch(QObject *parent = nullptr);
    ~IdleWatch() override;
    Q_DISABLE_COPY_MOVE(IdleWatch)

    // How long without input counts as idle; zero never does. Counting starts again.
    void setDelay(std::chrono::milliseconds delay);
    std::chrono::milliseconds delay() const { return m_delay; }

signals:
    // So long without input; once, until input comes again.
    void idle();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void restart();

    QTimer m_timer;
    std::chrono::milliseconds m_delay{0};
};

} // namespace vantrel
