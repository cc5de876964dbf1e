#include "databasefile.h"

#include "filewriter.h"
#include "inputlimits.h"
#include "settings.h"
#include "xmldocument.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <tinyxml2.h>

#include <cstring>

namespace persistence
{

namespace
{

// The last tree that this program knew to hold nothing unsaved (its own save, a comparison that
// found the database equal, a backup of a tree without changes), as a digest: enough to tell a
// backup of such a tree from one with more.
struct Known {
    bool valid = false;
    size_t digest = 0;
    qsizetype size = 0;

    bool matches(const QByteArray& bytes) const
    {
        return valid && size == bytes.size() && digest == qHash(bytes);
    }
};

Known knownDatabase;
bool backupHoldsMore = false;

void know(const QByteArray& bytes)
{
    knownDatabase = Known{true, qHash(bytes), bytes.size()};
}

bool readFile(const QString& path, QByteArray& bytes)
{
    // A pipe put in the file's place would hold the save for ever.
    if (!notRegularFileReason(path).isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

// Text mode reading only turns "\r\n" into "\n", so equal bytes, or unequal bytes without a
// "\r", settle it at once.
bool sameText(const QByteArray& a, const QByteArray& b)
{
    if (a == b)
        return true;
    if (!a.contains('\r') && !b.contains('\r'))
        return false;
    return QByteArray(a).replace("\r\n", "\n") == QByteArray(b).replace("\r\n", "\n");
}

// Whether the file holds the text of the bytes. Read a piece at a time: the whole tree is
// compared at every save, and a copy of it would cost more than the reading.
bool fileHoldsText(const QString& path, const QByteArray& bytes)
{
    if (!notRegularFileReason(path).isEmpty())
        return false;
    const filewriter::Comparison read = filewriter::compareFile(path, bytes);
    if (!read.opened || !read.error.isEmpty())
        return false;
    if (read.same)
        return true;
    if (!read.carriageReturnThere)
        return false;
    QByteArray current;
    return readFile(path, current) && sameText(current, bytes);
}

// Up to a piece of the file; -1 when it cannot be read.
qint64 readPiece(QFile& file, QByteArray& piece)
{
    qint64 done = 0;
    while (done < piece.size()) {
        const qint64 got = file.read(piece.data() + done, piece.size() - done);
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

// Whether two files hold the same text, read side by side a piece at a time: every start
// compares the backup with the database file.
bool filesHoldSameText(const QString& a, const QString& b)
{
    if (!notRegularFileReason(a).isEmpty() || !notRegularFileReason(b).isEmpty())
        return false;
    QFile first(a);
    QFile second(b);
    if (!first.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ||
        !second.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    constexpr qsizetype pieceSize = 64 * 1024;
    QByteArray x(pieceSize, Qt::Uninitialized);
    QByteArray y(pieceSize, Qt::Uninitialized);
    for (;;) {
        const qint64 n = readPiece(first, x);
        const qint64 m = readPiece(second, y);
        if (n < 0 || m < 0)
            return false;
        const qint64 common = qMin(n, m);
        if (n != m || std::memcmp(x.constData(), y.constData(), size_t(common)) != 0) {
            qint64 k = 0;
            while (k < common && x.at(k) == y.at(k))
                ++k;
            // Only a carriage return where they part can leave them the same text.
            if ((k < n && x.at(k) == '\r') || (k < m && y.at(k) == '\r')) {
                QByteArray wholeA;
                QByteArray wholeB;
                return readFile(a, wholeA) && readFile(b, wholeB) && sameText(wholeA, wholeB);
            }
            return false;
        }
        if (n == 0)
            return true;
    }
}

// "temp.xml" is kept as "temp-20260314-101500.xml", or with a number after it when a backup
// was already kept in that second.
QString keptBackupName(const QString& backup)
{
    const QFileInfo info(backup);
    const QString stem = info.absolutePath() + "/" + info.completeBaseName() + "-" +
                         QDateTime::currentDateTime().toString("yyyyMMdd-hhmmss");
    const QString suffix = info.suffix().isEmpty() ? QString() : "." + info.suffix();
    QString name = stem + suffix;
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = stem + "-" + QString::number(n) + suffix;
    return name;
}

} // namespace

BackupResult writeBackup(const QByteArray& bytes, bool unsavedChanges)
{
    BackupResult result;
    if (backupHoldsMore) {
        QByteArray old;
        if (readFile(settings.temp_path, old) && !sameText(old, bytes)) {
            const QString kept = keptBackupName(settings.temp_path);
            QFile file(settings.temp_path);
            if (!file.rename(kept)) {
                result.ok = false;
                result.reason = "it holds changes that the database file never got, and it "
                                "could not be kept as " +
                                kept + ": " + file.errorString();
                return result;
            }
            result.keptAs = kept;
        }
        backupHoldsMore = false;
    }
    const filewriter::Result written = filewriter::replaceFile(settings.temp_path, bytes);
    result.ok = written.ok;
    result.reason = written.reason;
    if (written && !unsavedChanges)
        know(bytes);
    return result;
}

bool databaseHolds(const QByteArray& bytes)
{
    if (!fileHoldsText(settings.database, bytes))
        return false;
    know(bytes);
    return true;
}

bool databaseChangedOutside()
{
    // Times in milliseconds can stay equal across quick rewrites; sizes rarely do.
    const QFileInfo now(settings.database);
    return now.lastModified() != settings.database_time || now.size() != settings.database_size;
}

void recordDatabaseStamp()
{
    const QFileInfo now(settings.database);
    settings.database_time = now.lastModified();
    settings.database_size = now.size();
}

Result verifyTree(const QByteArray& bytes)
{
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    const tinyxml2::XMLError error = parseDatabase(doc, bytes);
    Result result;
    if (error != tinyxml2::XML_SUCCESS) {
        result.ok = false;
        result.xmlError = int(error);
        result.reason = "(tinyxml2::XMLError=" + QString::number(int(error)) + ")";
    }
    return result;
}

Result replaceDatabase(const QByteArray& bytes)
{
    Result result = verifyTree(bytes);
    if (!result)
        return result;
    const filewriter::Result written = filewriter::replaceFile(settings.database, bytes);
    // The file now there is the program's own, confirmed or not; the watch must not take it
    // for another program's.
    if (written.renamed)
        recordDatabaseStamp();
    if (!written) {
        result.ok = false;
        result.reason = written.reason;
        result.databaseTouched = written.renamed;
        return result;
    }
    know(bytes);
    filewriter::removeStrayTemporaries(settings.database);
    filewriter::removeStrayTemporaries(settings.temp_path);
    return result;
}

void checkBackupBeforeRead()
{
    // Mostly the two hold the same text, which needs neither file in memory.
    if (filesHoldSameText(settings.temp_path, settings.database))
        return;
    QByteArray backup;
    if (!readFile(settings.temp_path, backup) || knownDatabase.matches(backup))
        return;
    qDebug() << "the backup file holds changes of its own; it is kept at the next backup write";
    backupHoldsMore = true;
}

void resetState()
{
    knownDatabase = Known();
    backupHoldsMore = false;
}

} // namespace persistence
