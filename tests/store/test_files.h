// Small file helpers shared by the store tests.
#pragma once

#include "codec.h"

#include <QFile>
#include <QTest>

namespace vantrel::test {

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

inline QByteArray gbk(const QString &text)
{
    return *codec::encodeAnsi(text);
}

// A catalogue as Windows writes it: GBK, CR LF.
inline void writeCatalogue(const QString &folder, const QString &text)
{
    writeBytes(folder + "/Config.ini", gbk(QString(text).replace("\n", "\r\n")));
}

} // namespace vantrel::test
