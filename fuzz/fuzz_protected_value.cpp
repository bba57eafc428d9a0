// libFuzzer target for the protected value decoder: any stored text is decrypted or given back as it
// stands, never a crash.
#include "protected_values.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

using namespace vantrel;

namespace {

struct Fixture
{
    QTemporaryDir dir;
    ProtectedValues values{dir.filePath(QStringLiteral("keys"))};
    QString header; // "vtp1:<this key's id>:", so that inputs get past the key id check
    Fixture()
    {
        if (!dir.isValid())
            std::abort();
        values.userKey().allowNewKey(); // a fresh key folder gets its first key only when allowed
        const QString stored = values.protect(QStringLiteral("seed"));
        header = stored.left(stored.indexOf(u':', 5) + 1);
    }
};

void check(const ProtectedValues &values, const QString &stored)
{
    const RevealedValue revealed = values.reveal(stored);
    if (!revealed.readable && revealed.text != stored)
        std::abort(); // an unreadable value must come back exactly as stored
    if (!ProtectedValues::isProtectedForm(stored) && (!revealed.readable || revealed.text != stored))
        std::abort(); // a plain value is itself
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const Fixture fixture;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    check(fixture.values, QString::fromUtf8(bytes));
    check(fixture.values, fixture.header + QString::fromUtf8(bytes));
    // Well-formed base64 of the input reaches the decryption itself.
    check(fixture.values,
          fixture.header + QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding |
                                                              QByteArray::OmitTrailingEquals)));
    return 0;
}
