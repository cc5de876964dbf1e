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

// A comparison read a piece at a time settles whether two texts are the same, unless a
// carriage return stands where they part: only then can they still be the same text with
// other line ends, which the whole texts must tell.
enum class Verdict { Same, Different, Unsettled };

Verdict verdictOf(const filewriter::Comparison& read)
{
    if (!read.opened || !read.error.isEmpty())
        return Verdict::Different;
    if (read.same)
        return Verdict::Same;
    return read.carriageReturnThere ? Verdict::Unsettled : Verdict::Different;
}

// Whether the file holds the text of the bytes: compared at every save.
bool fileHoldsText(const QString& path, const QByteArray& bytes)
{
    if (!notRegularFileReason(path).isEmpty())
        return false;
    const Verdict verdict = verdictOf(filewriter::compareFile(path, bytes));
    if (verdict != Verdict::Unsettled)
        return verdict == Verdict::Same;
    QByteArray current;
    return readFile(path, current) && sameText(current, bytes);
}

// Whether two files hold the same text: every start compares the backup with the database.
bool filesHoldSameText(const QString& a, const QString& b)
{
    if (!notRegularFileReason(a).isEmpty() || !notRegularFileReason(b).isEmpty())
        return false;
    const Verdict verdict = verdictOf(filewriter::compareFiles(a, b));
    if (verdict != Verdict::Unsettled)
        return verdict == Verdict::Same;
    QByteArray wholeA;
    QByteArray wholeB;
    return readFile(a, wholeA) && readFile(b, wholeB) && sameText(wholeA, wholeB);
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
