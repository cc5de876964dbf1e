/*
 * Seals texts under a password and opens them again, in two stored forms told apart by a prefix.
 * The old form is base64 of AES blocks that end in a marker and an XOR byte. The current form is a
 * readable header with the Argon2id cost and salt, then base64 of nonce, key check,
 * XChaCha20-Poly1305 cipher text and digest. Opening it goes from cheap to costly: syntax and cost
 * bounds, the keyless digest, key derivation, the key check and last the decryption. Sealing and
 * opening must agree byte for byte on header and layout.
 */
#include "textcodec.h"

#include "aes.h"

#include <QByteArray>
#include <QDebug>

#include <sodium.h>

#include <algorithm>

namespace
{

// The old form.

constexpr std::size_t blockSize = 16;
constexpr char marker = char(0xa5);
// Counted in UTF-16 units, as QString::size() counts; PasswordKey takes no more key bytes than
// that, so the key stays within the 16 bytes aesDecrypt accepts.
constexpr qsizetype maxPasswordSize = 16;

// Holds the key bytes for one call and wipes them with the password's UTF-8 copy.
class PasswordKey
{
public:
    // For "né" the size is 2 though the UTF-8 form has 3 bytes: the key is 'n' and the first byte
    // of 'é'. Another way of counting would no longer open strings already stored.
    explicit PasswordKey(const QString& password)
        : utf8(password.toUtf8()), size(std::size_t(std::min(password.size(), utf8.size())))
    {
    }
    ~PasswordKey() { wipeBytes(utf8.data(), std::size_t(utf8.size())); }
    // Copies would share one QByteArray, and data() detaches a shared array: the first destructor
    // would wipe only a duplicate made for it.
    PasswordKey(const PasswordKey&) = delete;
    PasswordKey& operator=(const PasswordKey&) = delete;

    // The key is the first password.size() bytes of the UTF-8 form, which is never shorter;
    // the bound only guards the copy.
    const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(utf8.data()); }

    // Must stay declared before size, whose initialiser reads it.
    QByteArray utf8;
    const std::size_t size;
};

// Zero padding leaves the result as it was. For "hi", zeros and the marker it is 0x68 ^ 0x69 ^
// 0xa5 = 0xa4.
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

OpenedText openOldForm(const QString& stored, const QString& password)
{
    QByteArray block = QByteArray::fromBase64(stored.toUtf8());
    const std::size_t n = std::size_t(block.size());
    // Past this test n is at least 16, so n - 2 and n - 1 below cannot wrap round.
    if (n == 0 || n % blockSize != 0)
        return {OpenStatus::Damaged, {}};
    // Such a password cannot form a key, so it cannot be the one the text was sealed with.
    if (password.size() > maxPasswordSize)
        return {OpenStatus::WrongPassword, {}};

    const PasswordKey key(password);
    OpenedText opened{OpenStatus::WrongPassword, {}};
    // The order matters: the block is deciphered in place, so its last two bytes mean something
    // only after aesDecrypt has succeeded. Any failure leaves the status at WrongPassword, since
    // this form has no separate sign of damage.
    if (aesDecrypt(key.bytes(), key.size, bytesOf(block), bytesOf(block), n) == 0 &&
        block[qsizetype(n - 2)] == marker &&
        xorOf(block, qsizetype(n - 1)) == block[qsizetype(n - 1)]) {
        // The text ends at the last non-zero byte before the marker.
        qsizetype end = qsizetype(n - 2);
        // The form stores no length, so the padding is found by its zeros: for "hi" in one block,
        // end goes from 14 down to 2, and for an empty text down to 0.
        while (end > 0 && block[end - 1] == '\0')
            --end;
        opened = {OpenStatus::Opened, QString::fromUtf8(block.constData(), end)};
    }
    wipeBytes(block.data(), n);
    return opened;
}

// The current form.

constexpr char formPrefix[] = "$kb2$";
constexpr char headerPrefix[] = "$kb2$argon2id$v=19$m=";
constexpr int base64Variant = sodium_base64_VARIANT_ORIGINAL_NO_PADDING;
constexpr std::size_t saltSize = crypto_pwhash_SALTBYTES;
constexpr std::size_t keySize = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr std::size_t nonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t tagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr std::size_t checkSize = 8;
constexpr std::size_t digestSize = 8;
// What <sealed> holds besides the cipher text of the UTF-8 bytes.
constexpr std::size_t overhead = nonceSize + checkSize + tagSize + digestSize;
// Part of the stored form: with another label the key check of every string sealed so far would
// fail, and the right password would be reported as wrong.
constexpr char keyCheckLabel[] = "kestrelbook key check";

static_assert(saltSize == 16 && keySize == 32 && nonceSize == 24, "the form fixes these sizes");

bool sodiumReady()
{
    // sodium_init() gives 0 the first time, 1 when already set up and -1 on failure; the static
    // keeps the first answer for the whole run.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// A derived key, wiped when it goes.
struct Key {
    Key() = default;
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    ~Key() { sodium_memzero(bytes, sizeof bytes); }
    unsigned char bytes[keySize];
};

// The bytes of a string that may be secret, wiped when they go.
class SecretBytes
{
public:
    explicit SecretBytes(QByteArray data) : data(std::move(data)) {}
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    // Wipes the real bytes only while this is their sole owner, since data() detaches a shared
    // array; callers therefore pass temporaries.
    ~SecretBytes() { sodium_memzero(data.data(), std::size_t(data.size())); }

    const unsigned char* bytes() const
    {
        return reinterpret_cast<const unsigned char*>(data.constData());
    }
    unsigned char* bytes() { return reinterpret_cast<unsigned char*>(data.data()); }
    std::size_t size() const { return std::size_t(data.size()); }

    QByteArray data;
};

const unsigned char* bytesOf(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

// The bounds of an opening, never outside what the derivation itself accepts.
KeyCost atLeast(KeyCost cost, KeyCost floor)
{
    return {std::max(cost.memoryKiB, floor.memoryKiB), std::max(cost.passes, floor.passes)};
}
// KeyCost counts KiB and the library counts bytes, hence the division: 8192 bytes become 8.
constexpr KeyCost derivationFloor{std::uint32_t(crypto_pwhash_argon2id_MEMLIMIT_MIN / 1024),
                                  std::uint32_t(crypto_pwhash_argon2id_OPSLIMIT_MIN)};

bool deriveKey(Key& key, const QString& password, const unsigned char* salt, KeyCost cost)
{
    const SecretBytes utf8(password.toUtf8());
    // Widened before the multiplication: in 32 bits, 4194304 KiB times 1024 would wrap to 0.
    if (crypto_pwhash(key.bytes, keySize, reinterpret_cast<const char*>(utf8.bytes()), utf8.size(),
                      salt, cost.passes, std::size_t(cost.memoryKiB) * 1024,
                      crypto_pwhash_ALG_ARGON2ID13) == 0)
        return true;
    qWarning() << "could not derive a key at" << cost.memoryKiB << "KiB: out of memory";
    return false;
}

// A hash of a fixed label keyed with the derived key, cut to 8 bytes. It shows whether the
// password is right before any decryption, so that a later failure can be told as damage.
void keyCheck(const Key& key, unsigned char* out)
{
    unsigned char full[crypto_generichash_BYTES_MIN];
    crypto_generichash(full, sizeof full, reinterpret_cast<const unsigned char*>(keyCheckLabel),
                       sizeof keyCheckLabel - 1, key.bytes, keySize);
    std::copy(full, full + checkSize, out);
}

// Needs no key: it tells accidental damage anywhere in the string from a wrong password.
void digest(const QByteArray& header, const unsigned char* sealed, std::size_t size,
            unsigned char* out)
{
    unsigned char full[crypto_generichash_BYTES_MIN];
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, sizeof full);
    crypto_generichash_update(&state, bytesOf(header), std::size_t(header.size()));
    crypto_generichash_update(&state, sealed, size);
    crypto_generichash_final(&state, full, sizeof full);
    std::copy(full, full + digestSize, out);
}

QByteArray base64(const unsigned char* data, std::size_t size)
{
    // The macro counts the terminating zero: a 16-byte salt needs 22 characters, so 23 bytes are
    // made and one is chopped off.
    QByteArray text(qsizetype(sodium_base64_ENCODED_LEN(size, base64Variant)), '\0');
    sodium_bin2base64(text.data(), std::size_t(text.size()), data, size, base64Variant);
    text.chop(1); // the terminating zero
    return text;
}

// Strict: the whole field, no blanks, no padding, no stray bits in the last character, so that
// every stored string has one spelling.
bool fromBase64(const char* text, std::size_t size, QByteArray& out)
{
    // Room enough for any remainder: 22 characters give 22 / 4 * 3 + 3 = 18 bytes for a 16-byte
    // salt; the real length is set after decoding.
    out.resize(qsizetype(size / 4 * 3 + 3));
    std::size_t length = 0;
    // The first null means no character is skipped; the second, in place of an end pointer, makes
    // the call fail unless the whole field was decoded.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), std::size_t(out.size()),
                          text, size, nullptr, &length, nullptr, base64Variant) != 0)
        return false;
    out.resize(qsizetype(length));
    return true;
}

QByteArray headerOf(KeyCost cost, const unsigned char* salt)
{
    return headerPrefix + QByteArray::number(cost.memoryKiB) +
           ",t=" + QByteArray::number(cost.passes) + ",p=1$" + base64(salt, saltSize) + "$";
}

// A decimal number of up to nine digits without a leading zero, ended by `end`.
bool readNumber(const QByteArray& text, qsizetype& at, char end, std::uint32_t& value)
{
    // Nine digits stay below 2^32, so value cannot overflow. A tenth digit stands where `end`
    // should be and is refused, as is a lone "0". On success `at` is just past `end`; on failure
    // it may have moved, and parse() gives up.
    const qsizetype start = at;
    value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 9)
        value = value * 10 + std::uint32_t(text[at++] - '0');
    return at > start && text[start] != '0' && at < text.size() && text[at++] == end;
}

bool skip(const QByteArray& text, qsizetype& at, const char* expected)
{
    const qsizetype size = qsizetype(qstrlen(expected));
    if (text.mid(at, size) != expected)
        return false;
    at += size;
    return true;
}

struct Parsed {
    KeyCost cost;
    QByteArray header;
    QByteArray salt;
    QByteArray sealed;
};

bool parse(const QByteArray& text, Parsed& parsed)
{
    qsizetype at = 0;
    if (!skip(text, at, headerPrefix) || !readNumber(text, at, ',', parsed.cost.memoryKiB) ||
        !skip(text, at, "t=") || !readNumber(text, at, ',', parsed.cost.passes) ||
        !skip(text, at, "p=1$"))
        return false;
    const qsizetype saltEnd = text.indexOf('$', at);
    // crypto_pwhash takes the salt without a length and reads saltSize bytes, so any other size
    // must stop here.
    if (saltEnd < 0 || !fromBase64(text.constData() + at, std::size_t(saltEnd - at), parsed.salt) ||
        std::size_t(parsed.salt.size()) != saltSize)
        return false;
    at = saltEnd + 1;
    parsed.header = text.left(at);
    // The minimum of 24 + 8 + 16 + 8 = 56 bytes, that of an empty text, is what keeps the size
    // subtractions in openCurrentForm from wrapping.
    return fromBase64(text.constData() + at, std::size_t(text.size() - at), parsed.sealed) &&
           std::size_t(parsed.sealed.size()) >= overhead;
}

bool within(KeyCost cost, KeyCost least, KeyCost greatest)
{
    return cost.memoryKiB >= least.memoryKiB && cost.memoryKiB <= greatest.memoryKiB &&
           cost.passes >= least.passes && cost.passes <= greatest.passes;
}

OpenedText openCurrentForm(const QString& stored, const QString& password, KeyCost least,
                           KeyCost greatest)
{
    // The library is set up before any call into it, the digest's included.
    if (!sodiumReady())
        return {OpenStatus::WrongPassword, {}};
    Parsed parsed;
    // The cost comes from the stored string, so it is held to the bounds before any memory or time
    // is spent on it.
    if (!parse(stored.toUtf8(), parsed) || !within(parsed.cost, least, greatest))
        return {OpenStatus::Damaged, {}};
    const unsigned char* sealed = bytesOf(parsed.sealed);
    const std::size_t sealedSize = std::size_t(parsed.sealed.size());
    unsigned char expected[digestSize];
    digest(parsed.header, sealed, sealedSize - digestSize, expected);
    if (sodium_memcmp(expected, sealed + sealedSize - digestSize, digestSize) != 0)
        return {OpenStatus::Damaged, {}};

    Key key;
    // sealText refuses an empty password too, so none can be right. A derivation that fails for
    // want of memory ends in this status as well, after its warning.
    if (password.isEmpty() || !deriveKey(key, password, bytesOf(parsed.salt), parsed.cost))
        return {OpenStatus::WrongPassword, {}};
    unsigned char check[checkSize];
    keyCheck(key, check);
    if (sodium_memcmp(check, sealed + nonceSize, checkSize) != 0)
        return {OpenStatus::WrongPassword, {}};

    // The digest held and the key is right: a text that still does not open was changed on
    // purpose, with the digest made anew.
    const unsigned char* cipher = sealed + nonceSize + checkSize;
    // Still includes the tag: "hi" is sealed as 58 bytes, leaving 58 - 24 - 8 - 8 = 18 here and 2
    // for the plain text.
    const std::size_t cipherSize = sealedSize - nonceSize - checkSize - digestSize;
    SecretBytes plain(QByteArray(qsizetype(cipherSize - tagSize), '\0'));
    unsigned long long plainSize = 0;
    // The header goes in as associated data exactly as it was read, so the tag covers cost and
    // salt as well as the text.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            plain.bytes(), &plainSize, nullptr, cipher, cipherSize, bytesOf(parsed.header),
            std::size_t(parsed.header.size()), sealed, key.bytes) != 0)
        return {OpenStatus::Damaged, {}};
    return {OpenStatus::Opened, QString::fromUtf8(plain.data.constData(), qsizetype(plainSize))};
}

} // namespace

// Salt and nonce are drawn anew on each call, so the same text and password give a different
// string every time. Returns a null string when the password is empty or the library or derivation
// fails. The cost is not checked here against the opening bounds: outside them, openText answers
// Damaged.
QString sealText(const QString& text, const QString& password, KeyCost cost)
{
    if (password.isEmpty() || !sodiumReady())
        return QString();
    unsigned char salt[saltSize];
    randombytes_buf(salt, saltSize);
    Key key;
    if (!deriveKey(key, password, salt, cost))
        return QString();
    const QByteArray header = headerOf(cost, salt);

    const SecretBytes plain(text.toUtf8());
    // Layout: nonce at 0, key check at 24, cipher text with its tag from 32, digest in the last 8
    // bytes.
    QByteArray sealed(qsizetype(plain.size() + overhead), '\0');
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    randombytes_buf(out, nonceSize);
    keyCheck(key, out + nonceSize);
    unsigned long long cipherSize = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(out + nonceSize + checkSize, &cipherSize,
                                               plain.bytes(), plain.size(), bytesOf(header),
                                               std::size_t(header.size()), nullptr, out, key.bytes);
    // Comes last because it covers the header and everything written before it.
    digest(header, out, std::size_t(sealed.size()) - digestSize,
           out + sealed.size() - qsizetype(digestSize));
    return QString::fromLatin1(header + base64(out, std::size_t(sealed.size())));
}

QString sealText(const QString& text, const QString& password)
{
    return sealText(text, password, sealingCost);
}

// The bounds apply to the current form alone, and only the lower one is raised to the library's
// floor.
OpenedText openText(const QString& stored, const QString& password, KeyCost least, KeyCost greatest)
{
    if (!isCurrentForm(stored))
        return openOldForm(stored, password);
    return openCurrentForm(stored, password, atLeast(least, derivationFloor), greatest);
}

OpenedText openText(const QString& stored, const QString& password)
{
    return openText(stored, password, leastCost, greatestCost);
}

// Base64 has no '$', so a string made by encryptText is never taken for the current form.
bool isCurrentForm(const QString& stored)
{
    return stored.startsWith(QLatin1String(formPrefix));
}

QString encryptText(const QString& text, const QString& password)
{
    QByteArray utf8 = text.toUtf8();
    const std::size_t a = std::size_t(utf8.size());
    // The smallest multiple of 16 with room for the text and two more bytes: 14 bytes give 31 / 16
    // = 1 block, 15 give 32 / 16 = 2, and an empty text still gets one.
    const std::size_t n = blockSize * ((a + 17) / blockSize);
    QByteArray block(qsizetype(n), '\0');
    std::copy(utf8.cbegin(), utf8.cend(), block.begin());
    wipeBytes(utf8.data(), a);
    block[qsizetype(n - 2)] = marker;
    // Set after the marker, which the XOR takes in, as openOldForm does when it checks.
    block[qsizetype(n - 1)] = xorOf(block, qsizetype(n - 1));

    const PasswordKey key(password);
    if (aesEncrypt(key.bytes(), key.size, bytesOf(block), bytesOf(block), n) != 0) {
        // On failure the block may still hold the plain text; after success it holds only cipher
        // text.
        wipeBytes(block.data(), n);
        return QString();
    }
    return QString::fromLatin1(block.toBase64());
}

// Drops the status: a failure and a sealed empty text both come back empty, and openText tells
// them apart.
QString decryptText(const QString& stored, const QString& password)
{
    return openOldForm(stored, password).text;
}
