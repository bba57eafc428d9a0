// Small file helpers shared by the store tests.
#pragma once

#include "codec.h"

#include <QFile>
#include <QTest>
#include <sys/stat.h>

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

// The permission bits of a file or folder.
inline int fileMode(const QString &path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// Which file stands at path: a file replaced by a write has a new one.
inline ino_t inodeOf(const QString &path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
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
