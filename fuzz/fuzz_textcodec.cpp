// Feeds arbitrary stored strings and passwords to the note codec: opening gives text or an empty
// string, never a read outside a buffer, and what is sealed opens again to the same text.
// Input: the first byte gives the password's length in bytes, then the password, then the text.

#include "textcodec.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t passwordBytes = std::min<size_t>(data[0] % 48, size - 1);
    const char* bytes = reinterpret_cast<const char*>(data);
    const QString password = QString::fromUtf8(bytes + 1, qsizetype(passwordBytes));
    const QString text =
        QString::fromUtf8(bytes + 1 + passwordBytes, qsizetype(size - 1 - passwordBytes));

    // As a stored string, both as it is and as the Base64 of the raw bytes, so that the
    // cipher and the padding check see whole blocks of any content.
    decryptText(text, password);
    decryptText(
        QString::fromLatin1(
            QByteArray(bytes + 1 + passwordBytes, qsizetype(size - 1 - passwordBytes)).toBase64()),
        password);

    // Zero bytes pad the sealed text, so a text that ends in U+0000 cannot be told from its
    // padding; the editor never stores one.
    if (text.isEmpty() || text.endsWith(QChar(0)) || password.isEmpty() || password.size() > 16)
        return 0;
    const QString stored = encryptText(text, password);
    if (stored.isEmpty() || decryptText(stored, password) != text)
        std::abort();
    return 0;
}
