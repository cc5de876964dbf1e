#include "databasefile.h"

#include "databaseparser.h"
#include "debuglog.h"
#include "filewriter.h"
#include "inputlimits.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

#include <tinyxml2.h>

namespace persistence
{

namespace
{

filewriter::Contents readFile(const QString& path)
{
    // A pipe put in the file's place would hold the save for ever.
    if (QString why = notRegularFileReason(path); !why.isEmpty()) {
        filewriter::Contents refused;
        refused.ok = false;
        refused.reason = std::move(why);
        return refused;
    }
    return filewriter::readWhole(path);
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
    if (!read)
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
    const filewriter::Contents current = readFile(path);
    return current && sameText(current.bytes, bytes);
}

// Whether two files hold the same text: every start compares the backup with the database.
// A failure, with the reason, when one of them cannot be read to tell.
struct Sameness : Outcome {
    bool same = false;
};

Sameness filesHoldSameText(const QString& a, const QString& b)
{
    Sameness result;
    if (!notRegularFileReason(a).isEmpty() || !notRegularFileReason(b).isEmpty())
        return result;
    const filewriter::Comparison read = filewriter::compareFiles(a, b);
    if (!read) {
        static_cast<Outcome&>(result) = read;
        return result;
    }
    if (read.same || !read.carriageReturnThere) {
        result.same = read.same;
        return result;
    }
    const filewriter::Contents wholeA = readFile(a);
    const filewriter::Contents wholeB = wholeA ? readFile(b) : filewriter::Contents();
    if (!wholeA || !wholeB) {
        static_cast<Outcome&>(result) = wholeA ? wholeB : wholeA;
        return result;
    }
    result.same = sameText(wholeA.bytes, wholeB.bytes);
    return result;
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

bool DatabaseFile::Known::matches(const QByteArray& bytes) const
{
    return valid && size == bytes.size() && digest == qHash(bytes);
}

void DatabaseFile::setPaths(const QString& databasePath, const QString& backupPath)
{
    if (databasePath != database)
        known = Known();
    if (backupPath != backup)
        backupHoldsMore = false;
    database = databasePath;
    backup = backupPath;
}

void DatabaseFile::know(const QByteArray& bytes)
{
    known = Known{true, qHash(bytes), bytes.size()};
}

Kept DatabaseFile::keepBackup()
{
    Kept kept;
    kept.keptAs = keptBackupName(backup);
    QFile file(backup);
    if (!file.rename(kept.keptAs)) {
        kept.ok = false;
        kept.reason = file.errorString();
        return kept;
    }
    backupHoldsMore = false;
    return kept;
}

BackupResult DatabaseFile::writeBackup(const QByteArray& bytes, bool unsavedChanges,
                                       const FileStamp& against)
{
    BackupResult result;
    if (backupHoldsMore) {
        if (const filewriter::Contents old = readFile(backup); old && !sameText(old.bytes, bytes)) {
            const Kept kept = keepBackup();
            if (!kept) {
                result.ok = false;
                result.reason =
                    QCoreApplication::translate(
                        "DatabaseFile", "it holds changes that the database file never got, and it "
                                        "could not be kept as %1: %2")
                        .arg(kept.keptAs, kept.reason);
                return result;
            }
            result.keptAs = kept.keptAs;
        }
        backupHoldsMore = false;
    }
    if (const filewriter::Result written = filewriter::replaceFile(backup, bytes); !written) {
        static_cast<Outcome&>(result) = written;
        return result;
    }
    if (!unsavedChanges)
        know(bytes);
    recordBackup(against);
    filewriter::removeStrayTemporaries(backup);
    return result;
}

QString DatabaseFile::backupRecordPath() const
{
    const QFileInfo info(backup);
    return info.absolutePath() + "/" + info.completeBaseName() + ".stamp";
}

// The backup's own stamp goes with the database's: a backup written later (a write that the
// record did not follow, another program) no longer matches it, and the record then tells
// nothing.
void DatabaseFile::recordBackup(const FileStamp& against)
{
    const QString record = backupRecordPath();
    const FileStamp written = stampOf(backup);
    QJsonObject fields{{"database", QFileInfo(database).absoluteFilePath()},
                       {"backup_time", written.time.toMSecsSinceEpoch()},
                       {"backup_size", written.size}};
    if (against.time.isValid()) {
        fields.insert("database_time", against.time.toMSecsSinceEpoch());
        fields.insert("database_size", against.size);
    }
    const filewriter::Result result = filewriter::replaceFile(
        record, filewriter::textFileBytes(QJsonDocument(fields).toJson(QJsonDocument::Indented)));
    if (!result) {
        // An old record would not match the new backup anyway; without one, nothing is claimed.
        qWarning().noquote() << "could not record what the backup was written against in" << record
                             << ":" << result.reason;
        QFile::remove(record);
    }
    filewriter::removeStrayTemporaries(record);
}

std::optional<FileStamp> DatabaseFile::backupMadeAgainst() const
{
    const filewriter::Contents record = readFile(backupRecordPath());
    if (!record)
        return std::nullopt;
    const QJsonObject fields = QJsonDocument::fromJson(record.bytes).object();
    const FileStamp backupNow = stampOf(backup);
    if (fields.value("database").toString() != QFileInfo(database).absoluteFilePath() ||
        !backupNow.time.isValid() ||
        fields.value("backup_time").toInteger(-1) != backupNow.time.toMSecsSinceEpoch() ||
        fields.value("backup_size").toInteger(-1) != backupNow.size ||
        !fields.contains("database_time"))
        return std::nullopt;
    return FileStamp{QDateTime::fromMSecsSinceEpoch(fields.value("database_time").toInteger()),
                     fields.value("database_size").toInteger(-1)};
}

bool DatabaseFile::databaseHolds(const QByteArray& bytes)
{
    if (!fileHoldsText(database, bytes))
        return false;
    know(bytes);
    return true;
}

Result verifyTree(const QByteArray& bytes)
{
    const tinyxml2::XMLError error = databasexml::checkDatabase(bytes);
    Result result;
    if (error != tinyxml2::XML_SUCCESS) {
        result.ok = false;
        result.xmlError = int(error);
        result.reason = "(tinyxml2::XMLError=" + QString::number(int(error)) + ")";
    }
    return result;
}

Result DatabaseFile::replaceDatabase(const QByteArray& bytes)
{
    Result result = verifyTree(bytes);
    if (!result)
        return result;
    const filewriter::Result written = filewriter::replaceFile(database, bytes);
    // The file now there is the program's own, confirmed or not; the watch must not take it
    // for another program's.
    result.renamed = written.renamed;
    if (!written) {
        static_cast<Outcome&>(result) = written;
        return result;
    }
    know(bytes);
    filewriter::removeStrayTemporaries(database);
    filewriter::removeStrayTemporaries(backup);
    return result;
}

Kept DatabaseFile::keepDatabaseCopy() const
{
    Kept kept;
    const filewriter::Contents read = readFile(database);
    if (!read) {
        kept.ok = false;
        kept.reason = QCoreApplication::translate("DatabaseFile", "%1 could not be read: %2")
                          .arg(database, read.reason);
        return kept;
    }
    kept.keptAs = keptBackupName(database);
    static_cast<Outcome&>(kept) = filewriter::replaceFile(kept.keptAs, read.bytes);
    return kept;
}

void DatabaseFile::checkBackupBeforeRead()
{
    if (filewriter::nothingAt(backup))
        return;
    // Mostly the two hold the same text, which needs neither file in memory. Without a database
    // file the backup holds what it does not; but a comparison that a failing disk cut short
    // tells nothing of the backup, which must not then be kept as one with changes of its own.
    const Sameness compared =
        filewriter::nothingAt(database) ? Sameness() : filesHoldSameText(backup, database);
    if (!compared) {
        qWarning().noquote() << "could not compare the backup file" << backup
                             << "with the database file" << database << ":" << compared.reason;
        return;
    }
    if (compared.same)
        return;
    const filewriter::Contents backupBytes = readFile(backup);
    if (!backupBytes) {
        qWarning().noquote() << "could not read the backup file" << backup << ":"
                             << backupBytes.reason;
        return;
    }
    if (known.matches(backupBytes.bytes))
        return;
    qCDebug(kbkDebug)
        << "the backup file holds changes of its own; it is kept at the next backup write";
    backupHoldsMore = true;
}

} // namespace persistence
