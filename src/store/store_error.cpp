#include "store_error.h"

#include <QDir>

namespace vantrel {

StoreError StoreError::unableToWrite(const QString &path, const QString &reason)
{
    return StoreError(
        QStringLiteral("Unable to write to %1. %2").arg(QDir::toNativeSeparators(path), reason));
}

StoreError StoreError::cannotOpen(const QString &path, const QString &reason)
{
    return StoreError(
        QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(path), reason));
}

StoreError StoreError::cannotCreate(const QString &path, const QString &reason)
{
    return StoreError(
        QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(path), reason));
}

} // namespace vantrel
