#pragma once

#include <QByteArray>
#include <QString>

// The rules for the files of the tree, without widgets: the backup file, the comparison with
// the database file, the check that the reader takes a tree, the replacement of the database
// file and its recorded time and size. Each step says whether it worked and, if not, why.
namespace persistence
{

struct Result {
    bool ok = true;
    QString reason;
    // The database file holds new bytes that could not be confirmed (a failure after the
    // rename); otherwise a failed step left it as it was.
    bool databaseTouched = false;
    // A failed check of the tree: tinyxml2's error number, 0 otherwise.
    int xmlError = 0;

    explicit operator bool() const { return ok; }
};

struct BackupResult : Result {
    // Where an older backup that held changes the database file never got was kept, before
    // the new one took its name; empty when there was none.
    QString keptAs;
};

// Writes the tree's bytes to the backup file. A backup that holds what neither the database
// file nor the tree about to be written over it hold is renamed first (see keptAs). A tree
// without unsaved changes holds nothing that the last read or save did not have, so such a
// backup is no loss when it is written over later.
BackupResult writeBackup(const QByteArray& bytes, bool unsavedChanges);

// Whether the database file holds these bytes as text (line ends written either way count as
// equal); a file that cannot be read counts as different.
bool databaseHolds(const QByteArray& bytes);

// Whether the database file differs in time or size from what this program last read or wrote.
bool databaseChangedOutside();
// Takes the database file's current time and size as the program's own.
void recordDatabaseStamp();

// Whether the reader would take these bytes as a whole tree, with its own whole-document check.
Result verifyTree(const QByteArray& bytes);

// Puts the bytes in place of the database file once they read as a tree; records the new time
// and size whenever the file was renamed, and clears away temporary files that replacements
// killed half-way left beside the database and the backup.
Result replaceDatabase(const QByteArray& bytes);

// Called before the database file is read into the tree: a backup whose text is neither the
// database file's nor what this program last put there holds changes of its own (an earlier
// failed save, or edits dropped by a reload), and the next backup write keeps it.
void checkBackupBeforeRead();

// Forgets what the program knew about the backup and the database; for tests.
void resetState();

} // namespace persistence
