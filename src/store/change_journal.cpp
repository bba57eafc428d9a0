#include "change_journal.h"

#include "atomic_file.h"
#include "file_descriptor.h"
#include "regular_file.h"
#include "store_error.h"
#include "texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace vantrel {

namespace {

constexpr QByteArrayView renameWord = "rename";
constexpr QByteArrayView linkWord = "link";

StoreError damagedRecord(const QString &path)
{
    return StoreError(Texts::tr("The record of an unfinished change %1 is damaged; nothing was changed by it")
                          .arg(QDir::toNativeSeparators(path)));
}

// Plain names below the folder: a record put there by someone else moves nothing outside it.
bool isPlainRelativePath(const QString &path)
{
    if (path.isEmpty() || path.startsWith(u'/'))
        return false;
    for (const QString &part : path.split(u'/')) {
        if (part.isEmpty() || part == u"." || part == u".." || part.contains(QChar()) ||
            part.contains(u'\t') || part.contains(u'\n'))
            return false;
    }
    return true;
}

QByteArray encoded(const QString &folder, const QString &relative)
{
    return QFile::encodeName(folder + u'/' + relative);
}

// Whether the step has happened: a rename has taken its source away and put it at the target; a
// link has made the target.
bool isDone(const QString &folder, const ChangeStep &step)
{
    const bool targetThere = pathExists(folder + u'/' + step.to);
    if (step.kind == ChangeStep::Kind::Link)
        return targetThere;
    return targetThere && !pathExists(folder + u'/' + step.from);
}

// The steps run in order, and a later one never puts back the source of an earlier one before
// the steps between have run, so the last step that looks done marks how far the change got.
qsizetype firstStepToRun(const QString &folder, const QList<ChangeStep> &steps)
{
    for (qsizetype i = steps.size() - 1; i >= 0; --i) {
        if (isDone(folder, steps[i]))
            return i + 1;
    }
    return 0;
}

// Returns 0 or the errno.
int runStep(const QString &folder, const ChangeStep &step)
{
    const QByteArray from = encoded(folder, step.from);
    const QByteArray to = encoded(folder, step.to);
    const int failed = step.kind == ChangeStep::Kind::Rename ? ::rename(from.constData(), to.constData())
                                                             : ::link(from.constData(), to.constData());
    return failed == 0 ? 0 : errno;
}

int undoStep(const QString &folder, const ChangeStep &step)
{
    const QByteArray from = encoded(folder, step.from);
    const QByteArray to = encoded(folder, step.to);
    const int failed = step.kind == ChangeStep::Kind::Rename ? ::rename(to.constData(), from.constData())
                                                             : ::unlink(to.constData());
    return failed == 0 ? 0 : errno;
}

// Makes the renames durable before the record that could replay them goes.
void syncFolders(const QString &folder, const QList<ChangeStep> &steps)
{
    QSet<QString> folders;
    for (const ChangeStep &step : steps) {
        folders.insert(QFileInfo(folder + u'/' + step.from).absolutePath());
        folders.insert(QFileInfo(folder + u'/' + step.to).absolutePath());
    }
    for (const QString &path : std::as_const(folders)) {
        const FileDescriptor fd(
            ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (fd.isOpen())
            ::fsync(fd.get());
    }
}

StoreError failedStep(const QString &folder, const ChangeStep &step, int error)
{
    return StoreError::cannotCreate(folder + u'/' + step.to, systemReason(error));
}

void removeRecord(const QString &recordPath)
{
    if (::unlink(QFile::encodeName(recordPath).constData()) != 0 && errno != ENOENT) {
        const QString reason = systemReason(errno);
        throw StoreError(
            Texts::tr("Cannot remove file \"%1\". %2").arg(QDir::toNativeSeparators(recordPath), reason));
    }
}

} // namespace

QByteArray changeRecord(const QList<ChangeStep> &steps)
{
    QByteArray record;
    for (const ChangeStep &step : steps) {
        record += step.kind == ChangeStep::Kind::Rename ? renameWord : linkWord;
        record += '\t' + step.from.toUtf8() + '\t' + step.to.toUtf8() + '\n';
    }
    return record;
}

std::optional<QList<ChangeStep>> parseChangeRecord(QByteArrayView record)
{
    QList<ChangeStep> steps;
    if (record.isEmpty() || !record.endsWith('\n'))
        return std::nullopt;
    for (const QByteArray &line : record.chopped(1).toByteArray().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 3 || (fields[0] != renameWord && fields[0] != linkWord))
            return std::nullopt;
        ChangeStep step{fields[0] == renameWord ? ChangeStep::Kind::Rename : ChangeStep::Kind::Link,
                        QString::fromUtf8(fields[1]), QString::fromUtf8(fields[2])};
        if (!isPlainRelativePath(step.from) || !isPlainRelativePath(step.to) ||
            step.from.toUtf8() != fields[1] || step.to.toUtf8() != fields[2])
            return std::nullopt;
        steps.append(std::move(step));
    }
    return steps;
}

void commitChange(const QString &recordPath, const QString &folder, const QList<ChangeStep> &steps)
{
    // A step the record cannot hold would not be finished after a cut.
    if (!parseChangeRecord(changeRecord(steps)))
        throw StoreError(Texts::tr("A change of %1 names a file that cannot be recorded; nothing was changed")
                             .arg(QDir::toNativeSeparators(folder)));

    if (const std::optional<QString> reason =
            replaceFileAtomically(recordPath, changeRecord(steps), FileAccess::OwnerOnly))
        throw StoreError::cannotCreate(recordPath, *reason);
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const int error = runStep(folder, steps[i]);
        if (error == 0)
            continue;
        // Back to where the change began, so this program goes on with the files it had.
        for (qsizetype done = i - 1; done >= 0; --done) {
            if (undoStep(folder, steps[done]) != 0)
                throw failedStep(folder, steps[i], error); // the record finishes it at the next start
        }
        removeRecord(recordPath);
        throw failedStep(folder, steps[i], error);
    }
    syncFolders(folder, steps);
    removeRecord(recordPath);
}

bool finishChange(const QString &recordPath, const QString &folder)
{
    const FileBytes record = readRegularFile(recordPath);
    if (!record.exists)
        return false;
    if (record.failure)
        throw StoreError::cannotOpen(recordPath, *record.failure);
    const std::optional<QList<ChangeStep>> parsed = parseChangeRecord(record.bytes);
    if (!parsed)
        throw damagedRecord(recordPath);
    const QList<ChangeStep> &steps = *parsed;
    for (qsizetype i = firstStepToRun(folder, steps); i < steps.size(); ++i) {
        // A link made just before the cut is there already.
        const int error = runStep(folder, steps[i]);
        if (error != 0 && !(error == EEXIST && steps[i].kind == ChangeStep::Kind::Link))
            throw failedStep(folder, steps[i], error);
    }
    syncFolders(folder, steps);
    removeRecord(recordPath);
    return true;
}

} // namespace vantrel
