// Feeds arbitrary stored strings and passwords to the note codec: opening gives a text only when
// it opens, never a read outside a buffer; what is sealed opens again to the same text, not with
// another password, and not once a character of it is changed.
// Input: the first byte gives the password's length in bytes, then the password, then the text.
// The current form is sealed and opened at the least cost the key derivation allows, so that no
// input pays for a full derivation (and a hostile cost is refused like any other).

#include "textcodec.h"

#include <cstdint>
#include <cstdlib>

namespace
{

constexpr KeyCost least{8, 1};
constexpr KeyCost greatest{64, 2};

OpenedText open(const QString& stored, const QString& password)
{
    OpenedText opened = openText(stored, password, least, greatest);
    if (opened.status != OpenStatus::Opened && !opened.text.isEmpty())
        std::abort();
    return opened;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t passwordBytes = std::min<size_t>(data[0] % 48, size - 1);
    const char* bytes = reinterpret_cast<const char*>(data);
    const QString password = QString::fromUtf8(bytes + 1, qsizetype(passwordBytes));
    const QString text =
        QString::fromUtf8(bytes + 1 + passwordBytes, qsizetype(size - 1 - passwordBytes));

    // As a stored string of either form, and as the Base64 of the raw bytes, so that the old
    // form's cipher and padding check see whole blocks of any content.
    open(text, password);
    open(QString::fromLatin1(
             QByteArray(bytes + 1 + passwordBytes, qsizetype(size - 1 - passwordBytes)).toBase64()),
         password);

    if (!password.isEmpty()) {
        const QString stored = sealText(text, password, least);
        const OpenedText opened = open(stored, password);
        if (opened.status != OpenStatus::Opened || opened.text != text)
            std::abort();
        if (open(stored, password + "!").status != OpenStatus::WrongPassword)
            std::abort();
        // Past the form's marker, which sends a string to the old form's rules.
        QString changed = stored;
        const qsizetype at = 5 + qsizetype(size % size_t(stored.size() - 5));
        changed[at] = changed[at] == QChar('A') ? QChar('B') : QChar('A');
        if (open(changed, password).status != OpenStatus::Damaged)
            std::abort();
    }

    // Zero bytes pad the old form's sealed text, so a text that ends in U+0000 cannot be told
    // from its padding; the editor never stores one.
    if (text.isEmpty() || text.endsWith(QChar(0)) || password.isEmpty() || password.size() > 16)
        return 0;
    const QString stored = encryptText(text, password);
    if (stored.isEmpty() || decryptText(stored, password) != text)
        std::abort();
    return 0;
}
