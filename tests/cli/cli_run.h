// Runs the built vantrel-cli on a program folder, as a user whose data folder is dataHome.
#pragma once

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace vantrel::test {

struct Run
{
    int exitCode = -1;
    QByteArray out;
    QString err; // without surrounding white space
    QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
};

// wrapper: a program and its options that run vantrel-cli, such as strace injecting faults.
inline void startCli(QProcess &process, const QString &program, const QString &dataHome,
                     const QStringList &arguments, const QStringList &wrapper = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", dataHome);
    environment.insert("HOME", dataHome);
    // LeakSanitizer cannot work under a tracer.
    if (!wrapper.isEmpty())
        environment.insert("ASAN_OPTIONS", "detect_leaks=0");
    process.setProcessEnvironment(environment);
    QStringList command = wrapper + QStringList{VANTREL_CLI, "--dir", program} + arguments;
    process.start(command.takeFirst(), command);
}

inline Run runCli(const QString &program, const QString &dataHome, const QStringList &arguments,
                  const QByteArray &input = {}, const QStringList &wrapper = {})
{
    QProcess process;
    startCli(process, program, dataHome, arguments, wrapper);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return {process.exitCode(), process.readAllStandardOutput(),
            QString::fromUtf8(process.readAllStandardError()).trimmed()};
}

// One system call of a traced run: its name and which call of that name it was, from 1, as
// strace's inject=NAME:when=N counts them.
struct TracedCall
{
    QString name;
    int occurrence = 0;
};

// The calls of these names in a log of strace -f -qq -o LOG, in the order they were made.
inline QList<TracedCall> tracedCalls(const QByteArray &log, const QStringList &names)
{
    static const QRegularExpression callLine(QStringLiteral("^(?:\\d+\\s+)?(\\w+)\\("));
    QList<TracedCall> calls;
    QHash<QString, int> seen;
    for (const QByteArray &line : log.split('\n')) {
        const QRegularExpressionMatch match = callLine.match(QString::fromUtf8(line));
        if (match.hasMatch() && names.contains(match.captured(1)))
            calls.append({match.captured(1), ++seen[match.captured(1)]});
    }
    return calls;
}

} // namespace vantrel::test
