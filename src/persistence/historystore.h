#pragma once

#include "outcome.h"
#include "treesnapshot.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <vector>

struct sqlite3;

// Every note's earlier states, kept in an SQLite file beside the database. The save's worker
// writes it after the database file was replaced, so that it holds only states the database
// file had; the window reads it on its own connection. Protected notes are kept as the sealed
// strings the database holds.
namespace persistence
{

// How versions gather and thin out; the tree document holds these.
struct HistoryRules {
    bool enabled = true;
    // Saves within this span of a version's first state change that version rather than
    // adding one, so that typing with auto-save leaves one version per span.
    int spanMinutes = 10;
    // Every version of the last days is kept; then the newest of each day up to dailyDays;
    // older ones keep the newest of each month.
    int allDays = 7;
    int dailyDays = 90;
};

// The indexes of the versions (their times in milliseconds since the epoch, in any order)
// that the rules let go at the moment now. The newest version always stays.
QList<int> versionsToThin(const QList<qint64>& times, qint64 now, const HistoryRules& rules);

struct NoteVersion {
    qint64 key = 0;
    QDateTime time;
    NoteValues values;
};

// The notes as the database file held them when the tree was read: a note's state before its
// first change, for notes the store has no version of yet.
class HistoryBaseline
{
public:
    HistoryBaseline() = default;
    HistoryBaseline(std::vector<NoteValues> notes, QDateTime time)
        : notes(std::move(notes)), time(std::move(time))
    {
    }
    const NoteValues* find(const QString& id);
    const QDateTime& when() const { return time; }

private:
    std::vector<NoteValues> notes;
    QDateTime time;
    // Made on first use, on the worker.
    QHash<QString, int> byId;
    bool indexed = false;
};

class HistoryStore
{
public:
    HistoryStore() = default;
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    // The store that goes with a database file.
    static QString pathFor(const QString& database);

    struct Recorded : Outcome {
        int versions = 0;
        // A damaged store was renamed to this and a new one made.
        QString setAsideAs;
    };
    // Adds a version for every note of the tree that was marked changed and differs from its
    // newest version, in one transaction; a note with no version yet gets its state from the
    // baseline first. Thins the notes it touched, and once a day the whole store.
    Recorded record(const QString& path, const TreeSnapshot& tree, HistoryBaseline* baseline,
                    const QDateTime& now, const HistoryRules& rules);
    void close();

    // The note's versions, newest first, read on a connection of their own.
    struct Versions : Outcome {
        QList<NoteVersion> list;
    };
    static Versions versions(const QString& path, const QString& noteId);

private:
    Outcome open(const QString& path);
    Recorded write(const TreeSnapshot& tree, HistoryBaseline* baseline, const QDateTime& now,
                   const HistoryRules& rules, int* damage);
    Outcome thin(const QString& noteId, qint64 now, const HistoryRules& rules);
    Outcome thinAll(qint64 now, const HistoryRules& rules);

    sqlite3* db = nullptr;
    QString openPath;
    // Why the last open failed, as SQLite tells it.
    int openError = 0;
};

} // namespace persistence
