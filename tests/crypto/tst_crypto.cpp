/*
 * Qt Test cases for a block cipher and for a text codec that stores a password-protected text as a
 * string. The codec is tested in two stored forms: a bare Base64 string handled by encryptText and
 * decryptText, and a longer one marked "$kb2$" that sealText writes. openText reads both and
 * reports a status beside the text. Table-driven tests come in pairs, a _data slot filling rows
 * that its partner fetches by column name. The helpers in the unnamed namespace capture console
 * output, take a stored string apart or alter it, so that a row can state exactly which failure is
 * expected.
 */
#include "aes.h"
#include "textcodec.h"

#include <QRegularExpression>
#include <QTest>

#include <sodium.h>

#include <cstdio>
#ifdef _WIN32
#include <io.h>
// Microsoft's C runtime has these POSIX calls under underscored names; mapping them here keeps
// standardOutputOf free of platform branches.
#define dup _dup
#define dup2 _dup2
#define close _close
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace
{

// The pointer belongs to the array and holds only until the array is changed or destroyed.
const std::uint8_t* bytes(const QByteArray& data)
{
    return reinterpret_cast<const std::uint8_t*>(data.constData());
}

// Calling the non-const data() detaches the array from any copies that share its memory, so a
// cipher writing through this pointer changes this array alone.
std::uint8_t* bytes(QByteArray& data)
{
    return reinterpret_cast<std::uint8_t*>(data.data());
}

// What a call writes to standard output, caught in a temporary file.
template <typename Call> QByteArray standardOutputOf(Call call)
{
    // Text already buffered must go to the real output first, or it would turn up in the capture.
    std::fflush(stdout);
    std::FILE* capture = std::tmpfile();
    // A second descriptor keeps the real output reachable while stdout's own number points at the
    // temporary file.
    const int saved = dup(fileno(stdout));
    dup2(fileno(capture), fileno(stdout));
    call();
    // Flush while stdout still leads to the capture. After the next line the buffered text would
    // go to the real output and be missing from the result.
    std::fflush(stdout);
    dup2(saved, fileno(stdout));
    close(saved);
    // Writing left the file position at the end, and the duplicated descriptor shares that
    // position, so reading has to start over from the beginning.
    std::rewind(capture);
    QByteArray text;
    char buffer[256];
    // Reads up to 256 bytes a turn and stops when fread returns 0. Only the count read is
    // appended, since the last piece is usually shorter than the buffer.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, capture)) > 0;)
        text.append(buffer, qsizetype(got));
    std::fclose(capture);
    return text;
}

// The stored string with one Base64 character replaced by another.
QString damaged(QString stored, qsizetype at = 5)
{
    // Swapping to 'A', or to 'B' where an 'A' stands, ensures a real change that stays inside the
    // Base64 alphabet. The default position 5 touches bytes 3 and 4, which lie in the first
    // 16-byte cipher block of the old form. The position must lie within the string.
    stored[at] = stored[at] == 'A' ? 'B' : 'A';
    return stored;
}

// The fields of a stored string in the current form, or no match.
QRegularExpressionMatch currentFields(const QString& stored)
{
    // Group 1 is the memory cost, 2 the passes, 3 the salt and 4 the sealed bytes. The 22 salt
    // characters hold 16 bytes without padding. Being static, the pattern is built once and reused
    // by later calls.
    static const QRegularExpression form(
        R"(^\$kb2\$argon2id\$v=19\$m=(\d+),t=(\d+),p=1\$([A-Za-z0-9+/]{22})\$([A-Za-z0-9+/]+)$)");
    return form.match(stored);
}

QByteArray fromBase64(const QString& text)
{
    // Puts back the padding that the current form leaves out: 22 characters get two '=', 24 get
    // none. The outer remainder turns a would-be 4 into 0.
    return QByteArray::fromBase64(text.toLatin1() + QByteArray((4 - text.size() % 4) % 4, '='));
}

// Leaves the trailing '=' out, as the current form demands; the counterpart of fromBase64 above.
QString toBase64(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::OmitTrailingEquals));
}

// What a hand that knows the form but not the password can do: change the cipher text and
// make the password-free digest at the end fit again.
QString forged(const QString& stored)
{
    // The header runs up to and including the last '$'. That sign is not in the Base64 alphabet,
    // so the last one must be the separator before the sealed field.
    const qsizetype last = stored.lastIndexOf('$') + 1;
    const QByteArray header = stored.left(last).toLatin1();
    QByteArray sealed = fromBase64(stored.mid(last));
    sealed[24 + 8] = char(sealed[24 + 8] ^ 1); // the first byte after the nonce and key check
    // The digest is computed at libsodium's minimum length of 16 bytes, and only its first 8 are
    // stored. The requested length enters into the hash itself, so asking for another size would
    // give different leading bytes.
    unsigned char digest[crypto_generichash_BYTES_MIN];
    crypto_generichash_state state;
    // Null key and length 0 select the unkeyed hash, which is why the digest can be made without
    // the password.
    crypto_generichash_init(&state, nullptr, 0, sizeof digest);
    // Two updates hash the same as one run over header and sealed bytes joined. The last 8 sealed
    // bytes stay out because they are the digest's own place.
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(header.constData()),
                              std::size_t(header.size()));
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(sealed.constData()),
                              std::size_t(sealed.size() - 8));
    crypto_generichash_final(&state, digest, sizeof digest);
    sealed.replace(sealed.size() - 8, 8, reinterpret_cast<const char*>(digest), 8);
    return QString::fromLatin1(header) + toBase64(sealed);
}

const char* statusName(OpenStatus status)
{
    switch (status) {
    case OpenStatus::Opened:
        return "Opened";
    case OpenStatus::WrongPassword:
        return "WrongPassword";
    case OpenStatus::Damaged:
        return "Damaged";
    }
    // Reached only by a value outside the three named ones. Without a default label, a compiler
    // that checks enum switches can point out a status added later.
    return "?";
}

} // namespace

namespace QTest
{
// Lets a failing QCOMPARE print the status by name. Qt Test frees the returned string with
// delete[], so it must be a qstrdup copy and not the literal itself.
template <> char* toString(const OpenStatus& status)
{
    return qstrdup(statusName(status));
}
} // namespace QTest

// Qt Test runs the private slots in the order declared. A slot ending in _data is not a test of
// its own: it runs before its partner, which is then called once for each row.
class TestCrypto : public QObject
{
    Q_OBJECT
private slots:
    void knownBlocks_data();
    void knownBlocks();
    void shortKeyIsZeroPadded();
    void badParameters_data();
    void badParameters();
    void sealAndOpen_data();
    void sealAndOpen();
    void storedFormIsStable();
    void brokenStoredStrings_data();
    void brokenStoredStrings();
    void overlongPasswordIsRefused();

    // The tests from here on go through sealText and openText; those above use the cipher routines
    // or the older encryptText and decryptText pair.
    void sealTwiceAndOpen_data();
    void sealTwiceAndOpen();
    void wrongPasswordOrDamage_data();
    void wrongPasswordOrDamage();
    void costOutsideBoundsIsDamage();
    void oldFormOpens_data();
    void oldFormOpens();
};

void TestCrypto::knownBlocks_data()
{
    // Names and types here must agree with the QFETCH lines of the partner slot, and each row must
    // stream its values in column order.
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("cipher");

    QTest::newRow("FIPS-197 appendix B") << QByteArray::fromHex("2b7e151628aed2a6abf7158809cf4f3c")
                                         << QByteArray::fromHex("3243f6a8885a308d313198a2e0370734")
                                         << QByteArray::fromHex("3925841d02dc09fbdc118597196a0b32");
    QTest::newRow("FIPS-197 appendix C.1")
        << QByteArray::fromHex("000102030405060708090a0b0c0d0e0f")
        << QByteArray::fromHex("00112233445566778899aabbccddeeff")
        << QByteArray::fromHex("69c4e0d86a7b0430d8cdb78070b4c55a");
    // Blocks are enciphered one by one: the same block twice gives the same output twice.
    QTest::newRow("two blocks, no chaining")
        << QByteArray::fromHex("000102030405060708090a0b0c0d0e0f")
        << QByteArray::fromHex("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff")
        << QByteArray::fromHex("69c4e0d86a7b0430d8cdb78070b4c55a69c4e0d86a7b0430d8cdb78070b4c55a");
}

void TestCrypto::knownBlocks()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, cipher);

    // The cipher adds no padding, so the output is exactly as long as the input: 16 bytes, or 32
    // in the two-block row.
    QByteArray out(plain.size(), '\0');
    QCOMPARE(aesEncrypt(bytes(key), 16, bytes(plain), bytes(out), std::size_t(plain.size())), 0);
    // Comparing as hex makes a mismatch readable in the test log.
    QCOMPARE(out.toHex(), cipher.toHex());
    // In place, as the text codec uses it.
    QCOMPARE(aesDecrypt(bytes(key), 16, bytes(out), bytes(out), std::size_t(out.size())), 0);
    QCOMPARE(out.toHex(), plain.toHex());
}

void TestCrypto::shortKeyIsZeroPadded()
{
    const QByteArray shortKey("kbk12");
    // 5 key bytes and 11 zeros make the full 16.
    const QByteArray padded = shortKey + QByteArray(11, '\0');
    const QByteArray plain = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    QByteArray a(16, '\0'), b(16, '\0');
    QCOMPARE(aesEncrypt(bytes(shortKey), 5, bytes(plain), bytes(a), 16), 0);
    QCOMPARE(aesEncrypt(bytes(padded), 16, bytes(plain), bytes(b), 16), 0);
    QCOMPARE(a.toHex(), b.toHex());
    // Equal outputs would also come from a routine that merely copied its input; this rules that
    // out.
    QVERIFY(a != plain);
}

void TestCrypto::badParameters_data()
{
    QTest::addColumn<bool>("nullKey");
    QTest::addColumn<bool>("nullIn");
    QTest::addColumn<bool>("nullOut");
    QTest::addColumn<int>("keyLen");
    QTest::addColumn<int>("len");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("result");

    QTest::newRow("null key") << true << false << false << 16 << 16 << QByteArray("param err.\n")
                              << -1;
    QTest::newRow("null in") << false << true << false << 16 << 16 << QByteArray("param err.\n")
                             << -1;
    QTest::newRow("null out") << false << false << true << 16 << 16 << QByteArray("param err.\n")
                              << -1;
    QTest::newRow("17-byte key") << false << false << false << 17 << 16
                                 << QByteArray("keyLen must be 16.\n") << -1;
    // Both lengths are wrong in this row, so the message printed shows which check comes first.
    QTest::newRow("key checked before length")
        << false << false << false << 17 << 15 << QByteArray("keyLen must be 16.\n") << -1;
    QTest::newRow("15 bytes") << false << false << false << 16 << 15
                              << QByteArray("inLen is invalid.\n") << -1;
    // Zero length is no error: the call succeeds and prints nothing, even with a key length of 0.
    QTest::newRow("nothing to do") << false << false << false << 0 << 0 << QByteArray() << 0;
}

void TestCrypto::badParameters()
{
    QFETCH(bool, nullKey);
    QFETCH(bool, nullIn);
    QFETCH(bool, nullOut);
    QFETCH(int, keyLen);
    QFETCH(int, len);
    QFETCH(QByteArray, message);
    QFETCH(int, result);

    // The key array has 17 bytes so that the rows passing a length of 17 still point at memory of
    // that size.
    std::uint8_t key[17] = {}, in[32] = {}, out[32] = {};
    // Both routines have the same signature, so one loop holds them to the same checks, messages
    // and results.
    for (auto routine : {aesEncrypt, aesDecrypt}) {
        int returned = 0;
        // standardOutputOf drops the return value of what it calls, so the lambda hands the result
        // out through a captured variable.
        const QByteArray printed = standardOutputOf([&] {
            returned = routine(nullKey ? nullptr : key, std::size_t(keyLen), nullIn ? nullptr : in,
                               nullOut ? nullptr : out, std::size_t(len));
        });
        QCOMPARE(printed, message);
        QCOMPARE(returned, result);
    }
}

void TestCrypto::sealAndOpen_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("openingPassword");
    // Two bytes beside the text go into the blocks, which is why 14 bytes still fit one block and
    // 15 need two. The Cyrillic row has 40 UTF-8 bytes; 42 round up to 48, and 48 bytes make 64
    // Base64 characters. One block makes 24 characters, two make 44.
    QTest::addColumn<int>("storedLength");
    QTest::addColumn<QString>("opened");

    QTest::newRow("empty text") << ""
                                << "secret"
                                << "secret" << 24 << "";
    QTest::newRow("14 bytes, one block") << "fourteen bytes"
                                         << "secret"
                                         << "secret" << 24 << "fourteen bytes";
    QTest::newRow("15 bytes, two blocks") << "fifteen bytes!!"
                                          << "secret"
                                          << "secret" << 44 << "fifteen bytes!!";
    QTest::newRow("multi-line Cyrillic text")
        << QString::fromUtf8("Заметка\nвторая строка") << "secret"
        << "secret" << 64 << QString::fromUtf8("Заметка\nвторая строка");
    // Six Cyrillic letters give 12 UTF-8 bytes of which the key takes the first 6: "пар".
    QTest::newRow("Cyrillic password, its key prefix")
        << "note" << QString::fromUtf8("пароль") << QString::fromUtf8("паруса") << 24 << "note";
    // The first 6 key bytes are "пар" against "пас", so the third letter already gives another key
    // and the result is empty.
    QTest::newRow("Cyrillic password, other prefix")
        << "note" << QString::fromUtf8("пароль") << QString::fromUtf8("пасека") << 24 << "";
    QTest::newRow("wrong password") << "note"
                                    << "secret"
                                    << "Secret" << 24 << "";
    QTest::newRow("no password given") << "note"
                                       << "secret"
                                       << "" << 24 << "";
    // 16 characters is the longest password this form takes; overlongPasswordIsRefused tries 17.
    QTest::newRow("16-character password") << "note"
                                           << "0123456789abcdef"
                                           << "0123456789abcdef" << 24 << "note";
}

void TestCrypto::sealAndOpen()
{
    QFETCH(QString, text);
    QFETCH(QString, password);
    QFETCH(QString, openingPassword);
    QFETCH(int, storedLength);
    QFETCH(QString, opened);

    const QString stored = encryptText(text, password);
    QCOMPARE(stored.size(), storedLength);
    // This form has no random part: the same text and password give the same string. sealText is
    // tested for the opposite.
    QCOMPARE(encryptText(text, password), stored);
    QCOMPARE(decryptText(stored, openingPassword), opened);
    // Every string contains the empty one, so the check would fail on the empty row.
    if (!text.isEmpty())
        QVERIFY(!stored.contains(text));
}

// Databases written by earlier builds must still open: the marker, the check byte and the key
// rule are part of the file format.
void TestCrypto::storedFormIsStable()
{
    // A fixed string catches what a round trip cannot: a change made alike in sealing and opening
    // would still pass sealAndOpen.
    QCOMPARE(encryptText("Kestrel", "secret"), QString("uBZLJPCA96UqXo5BkNi7wR=="));
    QCOMPARE(decryptText("uBZLJPCA96UqXo5BkNi7wR==", "secret"), QString("Kestrel"));
}

void TestCrypto::brokenStoredStrings_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("opened");

    // 15 text bytes fill two blocks, giving 32 bytes and 44 characters with one '=' at the end.
    const QString good = encryptText("fifteen bytes!!", "secret");
    QTest::newRow("intact") << good << "fifteen bytes!!";
    // White space within the Base64 text is tolerated in the old form; the current form treats a
    // line break as damage.
    QTest::newRow("line breaks and blanks inside")
        << good.left(10) + "\r\n" + good.mid(10, 20) + " \n" + good.mid(30) << "fifteen bytes!!";
    QTest::newRow("one character changed") << damaged(good) << "";
    // The first 24 of 44 characters decode to 18 bytes, one whole block and 2 bytes over.
    QTest::newRow("last block cut off") << good.left(24) << "";
    // Decoding, dropping a byte and encoding again leaves well-formed Base64 of 31 bytes, so only
    // the block length is wrong.
    QTest::newRow("one byte short")
        << QString(QByteArray::fromBase64(good.toLatin1()).chopped(1).toBase64()) << "";
    // Joined like this, the '=' that ends the first copy stands in the middle of the string.
    QTest::newRow("a block too many") << good + good << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("not Base64 at all") << QString::fromUtf8("защищённая заметка") << "";
    QTest::newRow("plain text") << "fifteen bytes!!"
                                << "";
}

void TestCrypto::brokenStoredStrings()
{
    QFETCH(QString, stored);
    QFETCH(QString, opened);
    // decryptText has no status to return, so every failure here shows as an empty text.
    QCOMPARE(decryptText(stored, "secret"), opened);
}

void TestCrypto::overlongPasswordIsRefused()
{
    const QString overlong = "0123456789abcdefg";
    QString sealed;
    // The message is the one the cipher prints for a 17-byte key. Capturing it also keeps it out
    // of the test log.
    QCOMPARE(standardOutputOf([&] { sealed = encryptText("note", overlong); }),
             QByteArray("keyLen must be 16.\n"));
    QVERIFY(sealed.isEmpty());
    // 17 code units whose first 16 match a usable password still open nothing.
    const QString stored = encryptText("note", overlong.left(16));
    QCOMPARE(decryptText(stored, overlong), QString());
}

void TestCrypto::sealTwiceAndOpen_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("password");

    QTest::newRow("empty text") << ""
                                << "secret";
    QTest::newRow("multi-line Cyrillic, Cyrillic password")
        << QString::fromUtf8("Заметка\nвторая строка") << QString::fromUtf8("пароль");
    // The old form took at most 16 characters; the key is now derived from any length.
    QTest::newRow("28-character password") << "note"
                                           << "0123456789abcdefghijklmnopqr";
    // Long runs of equal blocks would give equal output in the old, unchained cipher.
    QTest::newRow("200,000 characters, equal blocks") << QString(200000, QChar('a')) << "secret";
}

void TestCrypto::sealTwiceAndOpen()
{
    QFETCH(QString, text);
    QFETCH(QString, password);

    const QString first = sealText(text, password);
    const QString second = sealText(text, password);
    // Same text and password, yet two different strings, because salt and nonce are new each time.
    QVERIFY(first != second);
    for (const QString& stored : {first, second}) {
        QVERIFY(isCurrentForm(stored));
        const QRegularExpressionMatch fields = currentFields(stored);
        // Only the first 120 characters are printed on failure, since the longest row makes a
        // string of well over 200,000.
        QVERIFY2(fields.hasMatch(), qPrintable(stored.left(120)));
        // A string sealed below the floor would be refused by openText with its default bounds.
        QVERIFY(fields.captured(1).toUInt() >= leastCost.memoryKiB);
        QVERIFY(fields.captured(2).toUInt() >= leastCost.passes);
        // Nonce, key check, cipher text with its tag, digest: nothing of the text shows.
        const QByteArray sealed = fromBase64(fields.captured(4));
        // For the four bytes of "note" this is 24 + 8 + 4 + 16 + 8 = 60. An empty text still takes
        // 56, so the length of the text can be read from the stored string.
        QCOMPARE(sealed.size(), 24 + 8 + text.toUtf8().size() + 16 + 8);
        if (!text.isEmpty())
            QVERIFY(!sealed.contains(text.toUtf8().left(32)));

        const OpenedText opened = openText(stored, password);
        QCOMPARE(opened.status, OpenStatus::Opened);
        QCOMPARE(opened.text, text);
    }
    // Fresh salt and nonce for each sealing.
    QVERIFY(currentFields(first).captured(3) != currentFields(second).captured(3));
    // The first 32 Base64 characters are exactly the 24 nonce bytes.
    QVERIFY(currentFields(first).captured(4).left(32) !=
            currentFields(second).captured(4).left(32));
}

void TestCrypto::wrongPasswordOrDamage_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("password");
    QTest::addColumn<OpenStatus>("status");

    // One sealing serves all rows, so they differ only in the edit or the password.
    const QString good = sealText("fifteen bytes!!", "secret");
    // The 4 skips "p=1$" itself, leaving the index of the first salt character.
    const qsizetype saltAt = good.indexOf("p=1$") + 4;
    const qsizetype sealedAt = good.lastIndexOf('$') + 1;
    QTest::newRow("intact") << good << "secret" << OpenStatus::Opened;
    QTest::newRow("wrong password") << good << "Secret" << OpenStatus::WrongPassword;
    QTest::newRow("no password") << good << "" << OpenStatus::WrongPassword;
    QTest::newRow("password with a letter more") << good << "secrets" << OpenStatus::WrongPassword;

    // Any change of a character is damage, whatever the password, since the digest at the end
    // needs none; the salt and the cost would otherwise only give another key.
    const QString costChanged =
        QString(good).replace(QString("m=%1,").arg(sealingCost.memoryKiB),
                              QString("m=%1,").arg(sealingCost.memoryKiB + 1));
    // The offsets follow the byte layout: characters 0 to 31 of the sealed field are the nonce,
    // number 34 falls in the key check and number 50 in the cipher text. The field's 71 bytes take
    // 95 characters, the last of which carries 4 digest bits and 2 spare ones. If that character
    // is 'A', changing it to 'B' alters spare bits alone, and even this must count as damage.
    const QList<QPair<QByteArray, QString>> changes = {
        {"changed: memory cost", costChanged},
        {"changed: salt", damaged(good, saltAt + 3)},
        {"changed: nonce", damaged(good, sealedAt + 2)},
        {"changed: key check", damaged(good, sealedAt + 34)},
        {"changed: cipher text", damaged(good, sealedAt + 50)},
        {"changed: last character", damaged(good, good.size() - 1)},
    };
    for (const auto& [name, stored] : changes) {
        // A replace that finds nothing returns the string unchanged; this check stops such a row
        // from testing the intact string.
        QVERIFY(stored != good);
        QTest::newRow(name) << stored << "secret" << OpenStatus::Damaged;
        // The same damage with a wrong password must still read as Damaged, which holds only if
        // the digest is checked before the password.
        QTest::newRow(name + ", wrong password") << stored << "Secret" << OpenStatus::Damaged;
    }
    // 94 characters are still a possible Base64 length and decode to 70 bytes, so the length alone
    // does not give the cut away.
    QTest::newRow("cut: last character") << good.chopped(1) << "secret" << OpenStatus::Damaged;
    QTest::newRow("cut: last four characters")
        << good.chopped(4) << "secret" << OpenStatus::Damaged;
    QTest::newRow("cut: header only") << good.left(sealedAt) << "secret" << OpenStatus::Damaged;
    QTest::newRow("cut: before the salt") << good.left(saltAt) << "secret" << OpenStatus::Damaged;
    QTest::newRow("cut: marker only") << "$kb2$"
                                      << "secret" << OpenStatus::Damaged;
    QTest::newRow("line break inside") << good.left(sealedAt + 10) + "\n" + good.mid(sealedAt + 10)
                                       << "secret" << OpenStatus::Damaged;
    // One '=' is just the padding that 95 characters would call for, yet the form allows none.
    QTest::newRow("padding added") << good + "="
                                   << "secret" << OpenStatus::Damaged;
    QTest::newRow("another version")
        << QString(good).replace("v=19", "v=16") << "secret" << OpenStatus::Damaged;
    QTest::newRow("two lanes") << QString(good).replace("p=1", "p=2") << "secret"
                               << OpenStatus::Damaged;
    // The digest made anew: the key is right, so the cipher text's tag tells the change.
    QTest::newRow("changed on purpose") << forged(good) << "secret" << OpenStatus::Damaged;
    // The digest fits and the key check is what fails, before the cipher text's tag is consulted.
    // Together with the row above this fixes the order: digest, key check, tag.
    QTest::newRow("changed on purpose, wrong password")
        << forged(good) << "Secret" << OpenStatus::WrongPassword;
}

void TestCrypto::wrongPasswordOrDamage()
{
    QFETCH(QString, stored);
    QFETCH(QString, password);
    QFETCH(OpenStatus, status);

    const OpenedText opened = openText(stored, password);
    QCOMPARE(opened.status, status);
    // Text comes back only with Opened; with the other statuses it must be empty.
    QCOMPARE(opened.text, status == OpenStatus::Opened ? QString("fifteen bytes!!") : QString());
}

// A hostile file must not choose what an opening costs, nor let a weak derivation stand.
void TestCrypto::costOutsideBoundsIsDamage()
{
    // 8 KiB and one pass, the smallest cost libsodium accepts for Argon2id, given as memory first
    // and passes second.
    const KeyCost cheap{8, 1};
    const QString stored = sealText("note", "secret", cheap);
    // Group 0 is the whole match and is empty when the form does not fit, so this checks the form
    // as well as the cost.
    QVERIFY(currentFields(stored).captured(0).contains("$m=8,t=1,p=1$"));
    // The last two arguments are the least and the greatest cost accepted. The string's 8 and 1
    // equal the lower bound, so the bound itself is allowed.
    QCOMPARE(openText(stored, "secret", cheap, {64, 2}).status, OpenStatus::Opened);
    // Here 8 KiB is below the floor of 16, and in the next check 1 pass is below 2. Each value is
    // tested alone while the other is in range, and the right password does not help.
    QCOMPARE(openText(stored, "secret", {16, 1}, {64, 2}).status, OpenStatus::Damaged);
    QCOMPARE(openText(stored, "secret", {8, 2}, {64, 2}).status, OpenStatus::Damaged);
    // The ceiling works likewise: 128 KiB exceeds 64 here, and 3 passes exceed 2 below.
    QCOMPARE(openText(sealText("note", "secret", {128, 1}), "secret", cheap, {64, 2}).status,
             OpenStatus::Damaged);
    QCOMPARE(openText(sealText("note", "secret", {8, 3}), "secret", cheap, {64, 2}).status,
             OpenStatus::Damaged);
    // The program's own bounds: the floor refuses the cheap string.
    QCOMPARE(openText(stored, "secret").status, OpenStatus::Damaged);
    // The three constants must stay in the order least, sealing, greatest for memory and for
    // passes alike, or openText would refuse what sealText has just written.
    QVERIFY(sealingCost.memoryKiB >= leastCost.memoryKiB && sealingCost.passes >= leastCost.passes);
    QVERIFY(sealingCost.memoryKiB <= greatestCost.memoryKiB &&
            sealingCost.passes <= greatestCost.passes);
    // No derivation with an empty password at all.
    QVERIFY(sealText("note", "").isEmpty());
}

void TestCrypto::oldFormOpens_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("password");
    QTest::addColumn<OpenStatus>("status");
    QTest::addColumn<QString>("text");

    // The literal from storedFormIsStable: 16 bytes, a single block.
    const QString good = "uBZLJPCA96UqXo5BkNi7wR==";
    QTest::newRow("as earlier builds wrote it")
        << good << "secret" << OpenStatus::Opened << "Kestrel";
    QTest::newRow("wrong password") << good << "Secret" << OpenStatus::WrongPassword << "";
    // One character over the old limit of 16. No such password could have sealed the string, so
    // the answer is WrongPassword and not Damaged.
    QTest::newRow("17-character password")
        << good << "secret0123456789a" << OpenStatus::WrongPassword << "";
    // The old opening could not tell an empty text from a failure.
    QTest::newRow("empty text") << encryptText("", "secret") << "secret" << OpenStatus::Opened
                                << "";
    QTest::newRow("line breaks inside")
        << good.left(7) + "\r\n" + good.mid(7) << "secret" << OpenStatus::Opened << "Kestrel";
    // A changed block fails the marker or check byte, which is what a wrong key does.
    QTest::newRow("one character changed")
        << damaged(good) << "secret" << OpenStatus::WrongPassword << "";
    // 15 bytes are no whole block, which shows without any key, hence Damaged.
    QTest::newRow("one byte short")
        << QString(QByteArray::fromBase64(good.toLatin1()).chopped(1).toBase64()) << "secret"
        << OpenStatus::Damaged << "";
    QTest::newRow("empty") << ""
                           << "secret" << OpenStatus::Damaged << "";
    QTest::newRow("plain text") << "fifteen bytes!!"
                                << "secret" << OpenStatus::Damaged << "";
}

void TestCrypto::oldFormOpens()
{
    QFETCH(QString, stored);
    QFETCH(QString, password);
    QFETCH(OpenStatus, status);
    QFETCH(QString, text);

    // No old string may be taken for the current form, not even an empty or unreadable one, since
    // these rows expect the old form's rules.
    QVERIFY(!isCurrentForm(stored));
    const OpenedText opened = openText(stored, password);
    QCOMPARE(opened.status, status);
    QCOMPARE(opened.text, text);
}

// Supplies a main without an application object, as these tests need no event loop. The moc output
// is included below because a Q_OBJECT class defined in a source file needs its generated code in
// the same translation unit.
QTEST_APPLESS_MAIN(TestCrypto)
#include "tst_crypto.moc"
