// A Launcher for tests: records what would be opened or started; its installed programs are set by the test.
#pragma once

#include "launcher.h"

#include <QList>
#include <QSet>
#include <QTest>

namespace vantrel::test {

class RecordingLauncher final : public Launcher
{
public:
    struct Start
    {
        QString program;
        QStringList arguments;

        bool operator==(const Start &) const = default;
    };

    explicit RecordingLauncher(const QStringList &installed = {})
        : m_installed(installed.begin(), installed.end())
    {
    }

    void install(const QString &program) { m_installed.insert(program); }

    const QList<QUrl> &openedUrls() const { return m_openedUrls; }
    // Every start asked for, whether or not the program is installed.
    const QList<Start> &starts() const { return m_starts; }

    void openUrl(const QUrl &url) override { m_openedUrls << url; }

    bool startDetached(const QString &program, const QStringList &arguments, QObject *,
                       EndHandler onEnd) override
    {
        m_starts << Start{program, arguments};
        m_endHandlers << std::move(onEnd);
        return m_installed.contains(program);
    }

    // Ends the program started last, as it would end by itself.
    void endLastStart(const ProgramEnd &end) const { m_endHandlers.last()(end); }

    bool hasProgram(const QString &name) const override { return m_installed.contains(name); }

private:
    Q_DISABLE_COPY_MOVE(RecordingLauncher)
    QSet<QString> m_installed;
    QList<QUrl> m_openedUrls;
    QList<Start> m_starts;
    QList<EndHandler> m_endHandlers;
};

inline char *toString(const RecordingLauncher::Start &start)
{
    return QTest::toString(QStringLiteral("%1 [\"%2\"]").arg(start.program, start.arguments.join(u"\", \"")));
}

} // namespace vantrel::test
