// What the window says of a password that this user cannot decrypt: the key that protects it is
// not in this user's key ring.
#pragma once

#include <QStringView>

namespace vantrel {

// Shown in its place; the stored value stays as it was.
inline constexpr QStringView undecryptableText = u"无法解密：缺少密钥";
// Said instead of copying it, or of exporting it.
inline constexpr QStringView undecryptableCopyText = u"无法复制：这个密码的密钥不在本机，无法解密。";

} // namespace vantrel
