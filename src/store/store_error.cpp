/*
 * Builds the three file errors from a path, shown with the platform's own separators, and a
 * reason; one arg call fills in both, so a "%2" inside a path stays as it is.
 */
#include "store_error.h"

#include "texts.h"

#include <QDir>

namespace vantrel {

StoreError StoreError::unableToWrite(const QString &path, const QString &reason)
{
    return StoreError(untranslated("Unable to write to %1. %2").arg(QDir::toNativeSeparators(path), reason));
}

StoreError StoreError::cannotOpen(const QString &path, const QString &reason)
{
    return StoreError(
        untranslated("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(path), reason));
}

StoreError StoreError::cannotCreate(const QString &path, const QString &reason)
{
    return StoreError(
        untranslated("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(path), reason));
}

} // namespace vantrel
