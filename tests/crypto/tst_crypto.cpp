#include "aes.h"
#include "textcodec.h"

#include <QTest>

#include <cstdio>
#ifdef _WIN32
#include <io.h>
#define dup _dup
#define dup2 _dup2
#define close _close
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace
{

const std::uint8_t* bytes(const QByteArray& data)
{
    return reinterpret_cast<const std::uint8_t*>(data.constData());
}

std::uint8_t* bytes(QByteArray& data)
{
    return reinterpret_cast<std::uint8_t*>(data.data());
}

// What a call writes to standard output, caught in a temporary file.
template <typename Call> QByteArray standardOutputOf(Call call)
{
    std::fflush(stdout);
    std::FILE* capture = std::tmpfile();
    const int saved = dup(fileno(stdout));
    dup2(fileno(capture), fileno(stdout));
    call();
    std::fflush(stdout);
    dup2(saved, fileno(stdout));
    close(saved);
    std::rewind(capture);
    QByteArray text;
    char buffer[256];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, capture)) > 0;)
        text.append(buffer, qsizetype(got));
    std::fclose(capture);
    return text;
}

// The stored string with one Base64 character replaced by another.
QString damaged(QString stored)
{
    stored[5] = stored[5] == 'A' ? 'B' : 'A';
    return stored;
}

} // namespace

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
};

void TestCrypto::knownBlocks_data()
{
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

    QByteArray out(plain.size(), '\0');
    QCOMPARE(aesEncrypt(bytes(key), 16, bytes(plain), bytes(out), std::size_t(plain.size())), 0);
    QCOMPARE(out.toHex(), cipher.toHex());
    // In place, as the text codec uses it.
    QCOMPARE(aesDecrypt(bytes(key), 16, bytes(out), bytes(out), std::size_t(out.size())), 0);
    QCOMPARE(out.toHex(), plain.toHex());
}

void TestCrypto::shortKeyIsZeroPadded()
{
    const QByteArray shortKey("kbk12");
    const QByteArray padded = shortKey + QByteArray(11, '\0');
    const QByteArray plain = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    QByteArray a(16, '\0'), b(16, '\0');
    QCOMPARE(aesEncrypt(bytes(shortKey), 5, bytes(plain), bytes(a), 16), 0);
    QCOMPARE(aesEncrypt(bytes(padded), 16, bytes(plain), bytes(b), 16), 0);
    QCOMPARE(a.toHex(), b.toHex());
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
    QTest::newRow("key checked before length")
        << false << false << false << 17 << 15 << QByteArray("keyLen must be 16.\n") << -1;
    QTest::newRow("15 bytes") << false << false << false << 16 << 15
                              << QByteArray("inLen is invalid.\n") << -1;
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

    std::uint8_t key[17] = {}, in[32] = {}, out[32] = {};
    for (auto routine : {aesEncrypt, aesDecrypt}) {
        int returned = 0;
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
    QTest::newRow("Cyrillic password, other prefix")
        << "note" << QString::fromUtf8("пароль") << QString::fromUtf8("пасека") << 24 << "";
    QTest::newRow("wrong password") << "note"
                                    << "secret"
                                    << "Secret" << 24 << "";
    QTest::newRow("no password given") << "note"
                                       << "secret"
                                       << "" << 24 << "";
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
    QCOMPARE(encryptText(text, password), stored);
    QCOMPARE(decryptText(stored, openingPassword), opened);
    if (!text.isEmpty())
        QVERIFY(!stored.contains(text));
}

// Databases written by earlier builds must still open: the marker, the check byte and the key
// rule are part of the file format.
void TestCrypto::storedFormIsStable()
{
    QCOMPARE(encryptText("Kestrel", "secret"), QString("uBXMHFUN22WkGe4JkBl4sA=="));
    QCOMPARE(decryptText("uBXMHFUN22WkGe4JkBl4sA==", "secret"), QString("Kestrel"));
}

void TestCrypto::brokenStoredStrings_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("opened");

    const QString good = encryptText("fifteen bytes!!", "secret");
    QTest::newRow("intact") << good << "fifteen bytes!!";
    QTest::newRow("line breaks and blanks inside")
        << good.left(10) + "\r\n" + good.mid(10, 20) + " \n" + good.mid(30) << "fifteen bytes!!";
    QTest::newRow("one character changed") << damaged(good) << "";
    QTest::newRow("last block cut off") << good.left(24) << "";
    QTest::newRow("one byte short")
        << QString(QByteArray::fromBase64(good.toLatin1()).chopped(1).toBase64()) << "";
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
    QCOMPARE(decryptText(stored, "secret"), opened);
}

void TestCrypto::overlongPasswordIsRefused()
{
    const QString overlong = "0123456789abcdefg";
    QString sealed;
    QCOMPARE(standardOutputOf([&] { sealed = encryptText("note", overlong); }),
             QByteArray("keyLen must be 16.\n"));
    QVERIFY(sealed.isEmpty());
    // 17 code units whose first 16 match a usable password still open nothing.
    const QString stored = encryptText("note", overlong.left(16));
    QCOMPARE(decryptText(stored, overlong), QString());
}

QTEST_APPLESS_MAIN(TestCrypto)
#include "tst_crypto.moc"
