// Fuzzes what reads a sealed file: the header of any file a user may give as a key backup or a
// data archive, then the key lines and the archive content that an opened file holds.
#include "data_archive.h"
#include "fuzz_require.h"
#include "key_backup.h"
#include "passphrase_seal.h"
#include "store_error.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace vantrel;

namespace {

// Whether reading throws nothing but StoreError, and so says what is wrong.
template <typename Read> bool readsOrRefuses(Read read)
{
    try {
        read();
        return true;
    } catch (const StoreError &) {
        return false;
    }
}

// The content of an opened file: a key backup's lines or an archive's keys and data.
void checkContent(QByteArrayView bytes)
{
    // The keys read back from their own lines.
    std::vector<UserKey::Member> members;
    if (readsOrRefuses([&] { members = parseKeyLines(bytes, keyBackupKind); })) {
        require(!members.empty());
        const QByteArray lines = keyLines(members);
        require(keyLines(parseKeyLines(lines, keyBackupKind)) == lines);
    }

    // Only plain paths below the data, and the same content once written again.
    ArchiveContent content;
    if (readsOrRefuses([&] { content = parseArchiveContent(bytes); })) {
        for (const ArchiveItem &item : content.items) {
            require(item.path == u"Config.ini" || item.path == u"Config" || item.path.startsWith(u"Config/"));
            require(!item.path.split(u'/').contains(u".."));
        }
        const QByteArray written = archiveContent(content);
        require(archiveContent(parseArchiveContent(written)) == written);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Files sealed here are stretched the least: the fuzzer must not wait on Argon2.
    setenv("VANTREL_KDF_LIMITS", "min", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    // As a file given by the user: opened with the passphrase of the seeds, or refused with a
    // reason, whatever its header asks; then as the content such a file holds.
    for (const SealedKind *kind : {&keyBackupKind, &dataArchiveKind}) {
        QByteArray opened;
        if (readsOrRefuses([&] { opened = unseal(*kind, bytes, QStringLiteral("fuzz")); })) {
            require(unseal(*kind, seal(*kind, opened, QStringLiteral("fuzz")), QStringLiteral("fuzz")) ==
                    opened);
            checkContent(opened);
        }
    }
    checkContent(bytes);
    return 0;
}
