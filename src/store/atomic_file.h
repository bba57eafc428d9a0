// The one writer of files: the new content reaches the disk whole, or the old file stays as it was.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>
#include <span>

namespace vantrel {

// Who may read the written file: Keep gives an existing file's permissions to the new content and
// makes a new file private to its owner; OwnerOnly makes it private in either case, for files that
// hold secrets in the clear.
enum class FileAccess
{
    Keep,
    OwnerOnly
};

// Writes bytes beside path, flushes them to disk and renames them over path. Returns the system's
// reason when that failed; the old file is then untouched and no temporary file is left. Anything
// but a regular file at path (a link, a FIFO, a folder) is refused, never written through.
[[nodiscard]] std::optional<QString> replaceFileAtomically(const QString &path, QByteArrayView bytes,
                                                           FileAccess access = FileAccess::Keep);

// The same for content in pieces, written one after the other: content made mostly of bytes
// already in memory need not be copied into one piece first.
[[nodiscard]] std::optional<QString> replaceFileAtomically(const QString &path,
                                                           std::span<const QByteArrayView> pieces,
                                                           FileAccess access = FileAccess::Keep);

// Whether name is that of a temporary file the writer makes beside fileName (QSaveFile's: the
// name and six letters or digits), as a program killed between its link and rename leaves it.
bool isTemporaryOf(QStringView name, QStringView fileName);

} // namespace vantrel
