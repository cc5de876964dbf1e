#include "textcodec.h"

#include "aes.h"

#include <QByteArray>

#include <algorithm>

namespace
{

constexpr std::size_t blockSize = 16;
constexpr char marker = char(0xa5);
constexpr qsizetype maxPasswordSize = 16;

// Holds the key bytes for one call and wipes them with the password's UTF-8 copy.
class PasswordKey
{
public:
    explicit PasswordKey(const QString& password)
        : utf8(password.toUtf8()), size(std::size_t(std::min(password.size(), utf8.size())))
    {
    }
    ~PasswordKey() { wipeBytes(utf8.data(), std::size_t(utf8.size())); }
    PasswordKey(const PasswordKey&) = delete;
    PasswordKey& operator=(const PasswordKey&) = delete;

    // The key is the first password.size() bytes of the UTF-8 form, which is never shorter;
    // the bound only guards the copy.
    const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(utf8.data()); }

    QByteArray utf8;
    const std::size_t size;
};

char xorOf(const QByteArray& data, qsizetype count)
{
    char check = 0;
    for (const char* p = data.constData(); p < data.constData() + count; ++p)
        check ^= *p;
    return check;
}

std::uint8_t* bytesOf(QByteArray& data)
{
    return reinterpret_cast<std::uint8_t*>(data.data());
}

} // namespace

QString encryptText(const QString& text, const QString& password)
{
    QByteArray utf8 = text.toUtf8();
    const std::size_t a = std::size_t(utf8.size());
    const std::size_t n = blockSize * ((a + 17) / blockSize);
    QByteArray block(qsizetype(n), '\0');
    std::copy(utf8.cbegin(), utf8.cend(), block.begin());
    wipeBytes(utf8.data(), a);
    block[qsizetype(n - 2)] = marker;
    block[qsizetype(n - 1)] = xorOf(block, qsizetype(n - 1));

    const PasswordKey key(password);
    if (aesEncrypt(key.bytes(), key.size, bytesOf(block), bytesOf(block), n) != 0) {
        wipeBytes(block.data(), n);
        return QString();
    }
    return QString::fromLatin1(block.toBase64());
}

QString decryptText(const QString& stored, const QString& password)
{
    QByteArray block = QByteArray::fromBase64(stored.toUtf8());
    const std::size_t n = std::size_t(block.size());
    if (n == 0 || n % blockSize != 0 || password.size() > maxPasswordSize)
        return QString();

    const PasswordKey key(password);
    QString text;
    if (aesDecrypt(key.bytes(), key.size, bytesOf(block), bytesOf(block), n) == 0 &&
        block[qsizetype(n - 2)] == marker &&
        xorOf(block, qsizetype(n - 1)) == block[qsizetype(n - 1)]) {
        // The text ends at the last non-zero byte before the marker.
        qsizetype end = qsizetype(n - 2);
        while (end > 0 && block[end - 1] == '\0')
            --end;
        text = QString::fromUtf8(block.constData(), end);
    }
    wipeBytes(block.data(), n);
    return text;
}
