#pragma once

#include "filestamp.h"
#include "filewriter.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// The rules for the files of the tree, without widgets: the backup file, the comparison with
// the database file, the check that the reader takes a tree, the replacement of the database
// file and its recorded time and size. Each step says whether it worked and, if not, why.
namespace persistence
{

struct Result : Outcome {
    // The new file took the database's name, confirmed or not: its stamp is the program's own.
    bool renamed = false;
    // A failed check of the tree: tinyxml2's error number, 0 otherwise.
    int xmlError = 0;

    // The database file holds new bytes that could not be confirmed (a failure after the
    // rename); otherwise a failed step left it as it was.
    bool databaseTouched() const { return !ok && renamed; }
};

struct BackupResult : Result {
    // Where an older backup that held changes the database file never got was kept, before
    // the new one took its name; empty when there was none.
    QString keptAs;
};

// A file kept under a dated name beside it: the name, tried or taken.
struct Kept : Outcome {
    QString keptAs;
};

// Whether the reader would take these bytes as a whole tree, with its own whole-document check.
Result verifyTree(const QByteArray& bytes);

// The database file of one open tree and the backup file it is saved through, with what this
// program knows of them.
class DatabaseFile
{
public:
    DatabaseFile() = default;
    DatabaseFile(const QString& database, const QString& backup) { setPaths(database, backup); }

    // What was known of a file is forgotten when another one takes its place.
    void setPaths(const QString& database, const QString& backup);
    const QString& databasePath() const { return database; }
    const QString& backupPath() const { return backup; }

    // Writes the tree's bytes to the backup file, and clears away the temporary files that
    // writes killed half-way left beside it. A backup that holds what neither the database
    // file nor the tree about to be written over it hold is renamed first (see keptAs). A tree
    // without unsaved changes holds nothing that the last read or save did not have, so such a
    // backup is no loss when it is written over later. The tree was read from the database
    // file as it stood at the stamp given: that is recorded beside the backup (see
    // backupMadeAgainst).
    BackupResult writeBackup(const QByteArray& bytes, bool unsavedChanges,
                             const FileStamp& against);

    // The database file's stamp that the backup as it stands now was written against; nothing
    // when that cannot be told (no record, one of another database, or a backup written
    // after the record, by another program or by a write that the record did not follow).
    std::optional<FileStamp> backupMadeAgainst() const;
    // Where that is recorded: "temp.xml" has it in "temp.stamp".
    QString backupRecordPath() const;

    // Renames the backup to a dated name beside it ("temp.xml" as "temp-20260314-101500.xml"),
    // so that what it holds stays when the next backup is written. Says where, and why not
    // when it fails.
    Kept keepBackup();

    // Whether the database file holds these bytes as text (line ends written either way count
    // as equal); a file that cannot be read counts as different.
    bool databaseHolds(const QByteArray& bytes);

    // Whether the database file differs in time or size from what this program last read or
    // wrote.
    bool changedOutside(const FileStamp& recorded) const { return stampOf(database) != recorded; }

    // Puts the bytes in place of the database file once they read as a tree (see renamed),
    // and clears away temporary files that replacements killed half-way left beside the
    // database and the backup.
    Result replaceDatabase(const QByteArray& bytes);

    // Called before the database file is read into the tree: a backup whose text is neither
    // the database file's nor what this program last put there holds changes of its own (an
    // earlier failed save, or edits dropped by a reload), and the next backup write keeps it. A
    // comparison that cannot be made marks nothing; it is logged.
    void checkBackupBeforeRead();
    // What the last check found.
    bool backupHoldsChanges() const { return backupHoldsMore; }
    // The backup's tree was read into the program instead of the database: what it holds is
    // in the tree now, and writing over it loses nothing.
    void backupTakenIn() { backupHoldsMore = false; }

    // Copies the database file, as it stands, to a dated name beside it ("notes.xml" as
    // "notes-20260314-101500.xml"): another program's version, kept before this one's is saved
    // over it. Says where.
    Kept keepDatabaseCopy() const;

private:
    void know(const QByteArray& bytes);
    void recordBackup(const FileStamp& against);

    // The last tree that this program knew to hold nothing unsaved (its own save, a comparison
    // that found the database equal, a backup of a tree without changes), as a digest: enough
    // to tell a backup of such a tree from one with more.
    struct Known {
        bool valid = false;
        size_t digest = 0;
        qsizetype size = 0;

        bool matches(const QByteArray& bytes) const;
    };

    QString database;
    QString backup;
    Known known;
    bool backupHoldsMore = false;
};

} // namespace persistence
