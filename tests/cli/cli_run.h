// Runs the built vantrel-cli on a program folder, as a user whose data folder is dataHome.
#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace vantrel::test {

struct Run
{
    int exitCode = -1;
    QByteArray out;
    QString err; // without surrounding white space
    QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
};

inline void startCli(QProcess &process, const QString &program, const QString &dataHome,
                     const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", dataHome);
    environment.insert("HOME", dataHome);
    process.setProcessEnvironment(environment);
    process.start(VANTREL_CLI, QStringList{"--dir", program} + arguments);
}

inline Run runCli(const QString &program, const QString &dataHome, const QStringList &arguments,
                  const QByteArray &input = {})
{
    QProcess process;
    startCli(process, program, dataHome, arguments);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return {process.exitCode(), process.readAllStandardOutput(),
            QString::fromUtf8(process.readAllStandardError()).trimmed()};
}

} // namespace vantrel::test
