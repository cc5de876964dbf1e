/*
 * Keeps a timeline of note states in an SQLite store, thins it by age and reads it back. record()
 * opens the store and hands the tree to write(), which puts new versions, the thinning of touched
 * notes and the daily thinning into one transaction, so a failure on the way rolls all of it back.
 * Damage found while opening or writing makes record() rename the file and try once more on a
 * fresh one. The writing side shares one connection that stays open between saves, while
 * versions() opens its own read-only connection and touches no member.
 */
#include "historystore.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <numeric>

#include <sqlite3.h>

namespace persistence
{

namespace
{

constexpr qint64 dayMs = 24LL * 60 * 60 * 1000;

// One prepared statement, finalized when it goes.
class Statement
{
public:
    Statement(sqlite3* db, const char* sql)
    {
        // A failed prepare leaves null, which sqlite3_finalize() ignores; callers test the object
        // before they bind or step.
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
            statement = nullptr;
    }
    ~Statement() { sqlite3_finalize(statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    explicit operator bool() const { return statement != nullptr; }
    void bind(int i, const QString& text)
    {
        // The UTF-8 buffer dies when this returns, so SQLITE_TRANSIENT makes SQLite take its own
        // copy. The length is in bytes, not characters. A null QString still binds as empty text
        // rather than NULL, because constData() is not null, and that satisfies the NOT NULL
        // columns.
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(statement, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void bind(int i, qint64 value) { sqlite3_bind_int64(statement, i, value); }
    void bind(int i, double value) { sqlite3_bind_double(statement, i, value); }
    // SQLITE_ROW, SQLITE_DONE or an error.
    int step() { return sqlite3_step(statement); }
    void reset()
    {
        // Resetting alone would keep the old parameter values, so they are cleared too before the
        // statement is used for the next row.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
    QString text(int column) const
    {
        // The text is fetched before its length: the first call may convert the value, and the
        // byte count then belongs to the converted form.
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return QString::fromUtf8(bytes, sqlite3_column_bytes(statement, column));
    }
    qint64 integer(int column) const { return sqlite3_column_int64(statement, column); }
    double real(int column) const { return sqlite3_column_double(statement, column); }

private:
    sqlite3_stmt* statement = nullptr;
};

// Decides whether record() may set the file aside; a busy, full or read-only store must not count
// as damaged.
bool damaged(int code)
{
    // Extended codes keep the primary code in their low byte: SQLITE_CORRUPT_INDEX is 779, and 779
    // & 0xff gives 11, SQLITE_CORRUPT.
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Reads the message from the connection, so it has to be called before the connection is closed or
// used for another statement.
Outcome failure(sqlite3* db, const QString& path)
{
    return Outcome::failure(
        QCoreApplication::translate("HistoryStore", "The note history %1 could not be written.")
            .arg(path),
        db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString());
}

// The id is left out, since both sides are states of the same note. A difference in any of the
// compared values is enough for a new version.
bool sameContent(const NoteValues& a, const NoteValues& b)
{
    return sameText(a.name, b.name) && sameText(a.text, b.text) && sameText(a.view, b.view) &&
           a.flags == b.flags && a.time == b.time && a.cost == b.cost;
}

// Run at every open, so each statement must tolerate existing tables. The time column is when the
// version was last written and span_start when it was begun; planned holds NoteValues::time. Rows
// with base = 1 hold a state taken from the baseline, and neither thinning nor in-place updates
// touch them.
const char* const schema = R"(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value);
CREATE TABLE IF NOT EXISTS versions(
    key INTEGER PRIMARY KEY,
    note TEXT NOT NULL,
    time INTEGER NOT NULL,
    span_start INTEGER NOT NULL,
    base INTEGER NOT NULL DEFAULT 0,
    title TEXT NOT NULL,
    text TEXT NOT NULL,
    view TEXT NOT NULL,
    flags INTEGER NOT NULL,
    planned REAL NOT NULL,
    cost INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS versions_by_note ON versions(note, time);
)";

// Reads by position, so the column order must match the SELECT in versions(): key, time, title,
// text, view, flags, planned, cost. The query for the newest row in write() has another order and
// is unpacked there.
NoteVersion versionFrom(const Statement& row, const QString& noteId)
{
    NoteVersion version;
    version.key = row.integer(0);
    version.time = QDateTime::fromMSecsSinceEpoch(row.integer(1));
    version.values.id = noteId;
    version.values.name = row.text(2);
    version.values.text = row.text(3);
    version.values.view = row.text(4);
    version.values.flags = quint8(row.integer(5));
    version.values.time = row.real(6);
    version.values.cost = int(row.integer(7));
    return version;
}

} // namespace

// Walks the times from newest to oldest and keeps the first one met in each bucket, so the newest
// of a day or month survives. With allDays 7 and dailyDays 90, versions aged 20 days from 09:00
// and 15:00 of one UTC day share a bucket, and the 09:00 one is let go.
QList<int> versionsToThin(const QList<qint64>& times, qint64 now, const HistoryRules& rules)
{
    // Sorts indexes instead of times, because the result must point into the caller's list; thin()
    // uses it to look up row keys.
    QList<int> order(times.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return times[a] > times[b]; });
    QList<int> thinned;
    QSet<qint64> buckets;
    for (int rank = 0; rank < order.size(); ++rank) {
        const qint64 time = times[order[rank]];
        const qint64 age = now - time;
        // Recent versions do not claim a bucket. On the day the limit falls in, the newest version
        // past the limit is therefore kept as well.
        if (age <= rules.allDays * dayMs)
            continue;
        // Days and months are cut in UTC, so the outcome does not shift with the time zone of the
        // machine.
        const QDate date = QDateTime::fromMSecsSinceEpoch(time, Qt::UTC).date();
        // Days count from the epoch; months are told apart from them by their sign.
        const qint64 bucket = age <= rules.dailyDays * dayMs
                                  ? date.toJulianDay()
                                  : -(qint64(date.year()) * 12 + date.month());
        // Rank 0 is the newest of all and can never be thinned, whatever its age. March 2024 gives
        // the bucket -(2024 * 12 + 3) = -24291, which cannot meet a positive day number.
        if (rank > 0 && buckets.contains(bucket))
            thinned.append(order[rank]);
        else
            buckets.insert(bucket);
    }
    std::sort(thinned.begin(), thinned.end());
    return thinned;
}

// Builds the id index on the first call and changes the object, so it must not run on two threads
// at once. With duplicate ids the last note wins. The pointer leads into the baseline's own vector
// and lives only as long as the baseline.
const NoteValues* HistoryBaseline::find(const QString& id)
{
    if (!indexed) {
        byId.reserve(qsizetype(notes.size()));
        for (size_t n = 0; n < notes.size(); ++n)
            byId.insert(notes[n].id, int(n));
        indexed = true;
    }
    const auto found = byId.constFind(id);
    return found == byId.cend() ? nullptr : &notes[size_t(*found)];
}

HistoryStore::~HistoryStore()
{
    close();
}

QString HistoryStore::pathFor(const QString& database)
{
    // The suffix follows the full name, extension included: "notes.xml" goes with
    // "notes.xml-history".
    return database + QStringLiteral("-history");
}

void HistoryStore::close()
{
    // Closing null does nothing, so this may be called at any time, also after a failed open.
    // Clearing the path makes the next open() connect anew.
    sqlite3_close_v2(db);
    db = nullptr;
    openPath.clear();
}

// Reuses the connection while the path stays the same; another path closes the old one first. On
// failure nothing stays open and openError holds the extended code for record() to judge.
Outcome HistoryStore::open(const QString& path)
{
    if (db && openPath == path)
        return Outcome::success();
    close();
    openError = SQLITE_OK;
    const QByteArray name = QFile::encodeName(path);
    // SQLITE_OPEN_NOMUTEX turns off locking inside the connection, so only one thread at a time
    // may use this store.
    if (sqlite3_open_v2(name.constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands out a connection even when opening fails. Message and code are
        // taken from it before close() drops it.
        const Outcome failed = failure(db, path);
        openError = sqlite3_extended_errcode(db);
        close();
        return failed;
    }
    openPath = path;
    sqlite3_busy_timeout(db, 2000);
    // The write-ahead log keeps readers and the writer apart, and a killed writer leaves the
    // last whole transaction.
    if (sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; "
                     "PRAGMA secure_delete=ON;",
                     nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, schema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        // SQLite reads the file lazily, so a file that is no database tends to be noticed here and
        // not when it is opened.
        const Outcome failed = failure(db, path);
        openError = sqlite3_extended_errcode(db);
        close();
        return failed;
    }
    return Outcome::success();
}

// Errors other than damage are returned as they are and leave the file in place. Only a corrupt
// store, or a file that is no database, is replaced, and then the same tree is written again.
HistoryStore::Recorded HistoryStore::record(const QString& path, const TreeSnapshot& tree,
                                            HistoryBaseline* baseline, const QDateTime& now,
                                            const HistoryRules& rules)
{
    int damage = 0;
    Recorded recorded;
    if (const Outcome opened = open(path); !opened) {
        damage = openError;
        static_cast<Outcome&>(recorded) = opened;
    } else {
        recorded = write(tree, baseline, now, rules, &damage);
    }
    if (recorded || !damaged(damage))
        return recorded;
    // A damaged store is kept aside for whoever wants to look into it, and a new one is made.
    close();
    // The time is in UTC: at 14:07:09 on 5 March 2024 the name ends in ".damaged-20240305140709".
    const QString aside =
        path + QStringLiteral(".damaged-") + now.toUTC().toString(QStringLiteral("yyyyMMddHHmmss"));
    // QFile::rename() does not overwrite an existing file. If it fails, the first error is
    // returned and no new store is made.
    if (!QFile::rename(path, aside))
        return recorded;
    // These side files belong to the old store; left under this name, they would lie beside the
    // new one as if they were its own.
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    qWarning() << "set aside the damaged note history" << path << "as" << aside;
    if (const Outcome opened = open(path); !opened) {
        static_cast<Outcome&>(recorded) = opened;
        return recorded;
    }
    // This second try is the last; its failure goes to the caller without another look at the
    // damage code.
    recorded = write(tree, baseline, now, rules, &damage);
    // Set after the write, whose result replaces the whole struct.
    recorded.setAsideAs = aside;
    return recorded;
}

HistoryStore::Recorded HistoryStore::write(const TreeSnapshot& tree, HistoryBaseline* baseline,
                                           const QDateTime& now, const HistoryRules& rules,
                                           int* damage)
{
    Recorded recorded;
    // Every way out on an error goes through here. The code and message are read before the
    // ROLLBACK, which would overwrite them. Its own result is ignored, since after a failed BEGIN
    // there is nothing to roll back.
    const auto fail = [&] {
        *damage = sqlite3_extended_errcode(db);
        static_cast<Outcome&>(recorded) = failure(db, openPath);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return recorded;
    };
    const qint64 nowMs = now.toMSecsSinceEpoch();
    const qint64 spanMs = qint64(rules.spanMinutes) * 60 * 1000;
    // Takes the write lock at once, so another writer is met here, after the busy timeout, and not
    // halfway through the notes.
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail();
    Statement newest(db, "SELECT key, span_start, base, title, text, view, flags, planned, cost "
                         "FROM versions WHERE note = ?1 ORDER BY time DESC, key DESC LIMIT 1");
    Statement insert(db, "INSERT INTO versions(note, time, span_start, base, title, text, view, "
                         "flags, planned, cost) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    Statement update(db, "UPDATE versions SET time = ?2, title = ?3, text = ?4, view = ?5, "
                         "flags = ?6, planned = ?7, cost = ?8 WHERE key = ?1");
    if (!newest || !insert || !update)
        return fail();
    // Inserts a row whose span begins at its own time, and counts it.
    const auto add = [&](const NoteValues& values, qint64 time, bool base) {
        insert.reset();
        insert.bind(1, values.id);
        insert.bind(2, time);
        insert.bind(3, time);
        insert.bind(4, qint64(base));
        insert.bind(5, values.name);
        insert.bind(6, values.text);
        insert.bind(7, values.view);
        insert.bind(8, qint64(values.flags));
        insert.bind(9, values.time);
        insert.bind(10, qint64(values.cost));
        ++recorded.versions;
        return insert.step() == SQLITE_DONE;
    };
    // A note just protected keeps no earlier text in the clear.
    Statement forgetOpen(db, "DELETE FROM versions WHERE note = ?1 AND (flags & ?2) = 0");
    if (!forgetOpen)
        return fail();
    const auto sealed = [](const NoteValues& values) {
        return (values.flags & TaskData::PassFlag) != 0;
    };
    QStringList touched;
    for (const int n : tree.changedNoteIndexes()) {
        const NoteValues& values = tree.notes[size_t(n)];
        if (values.id.isEmpty())
            continue;
        if (sealed(values)) {
            // Deletes base rows too, and must run before the newest row is looked up. A note
            // sealed for the first time then has no row left and is treated as one new to the
            // store.
            forgetOpen.reset();
            forgetOpen.bind(1, values.id);
            forgetOpen.bind(2, qint64(TaskData::PassFlag));
            if (forgetOpen.step() != SQLITE_DONE)
                return fail();
        }
        newest.reset();
        newest.bind(1, values.id);
        const int found = newest.step();
        if (found != SQLITE_ROW && found != SQLITE_DONE)
            return fail();
        // For a note without rows, the baseline state goes in first if it differs from the present
        // one. A note read as "a" and saved as "b" gets a base row "a" and a version "b"; one the
        // baseline does not know gets a single row.
        if (found == SQLITE_DONE) {
            const NoteValues* before = baseline ? baseline->find(values.id) : nullptr;
            // The add() inside the condition runs only if all the tests before it hold, so this
            // fails only on a real insert error. An open baseline state of a note that is now
            // sealed is passed over. qMin keeps the base row from being dated after the version
            // that follows; at equal times the higher key counts as newer.
            if (before && !sameContent(*before, values) && (sealed(*before) || !sealed(values)) &&
                !add(*before, qMin(baseline->when().toMSecsSinceEpoch(), nowMs), true))
                return fail();
            if (!add(values, nowMs, false))
                return fail();
            touched.append(values.id);
            continue;
        }
        NoteValues last;
        last.id = values.id;
        last.name = newest.text(3);
        last.text = newest.text(4);
        last.view = newest.text(5);
        last.flags = quint8(newest.integer(6));
        last.time = newest.real(7);
        last.cost = int(newest.integer(8));
        // A note marked changed but equal to its newest version writes nothing and needs no
        // thinning.
        if (sameContent(last, values))
            continue;
        const qint64 key = newest.integer(0);
        const bool base = newest.integer(2) != 0;
        // The span is measured from span_start, which the update leaves alone, so steady saving
        // cannot stretch a version for ever. With 10 minutes, saves at 0, 4 and 9 minutes share
        // one row, and the save at 11 minutes starts another. A base row is never overwritten, as
        // it holds the state from before the first change.
        if (!base && nowMs - newest.integer(1) < spanMs) {
            update.reset();
            update.bind(1, key);
            update.bind(2, nowMs);
            update.bind(3, values.name);
            update.bind(4, values.text);
            update.bind(5, values.view);
            update.bind(6, qint64(values.flags));
            update.bind(7, values.time);
            update.bind(8, qint64(values.cost));
            if (update.step() != SQLITE_DONE)
                return fail();
            // Changed rows count as recorded versions just like added ones.
            ++recorded.versions;
        } else if (!add(values, nowMs, false)) {
            return fail();
        }
        touched.append(values.id);
    }
    for (const QString& id : touched)
        if (!thin(id, nowMs, rules))
            return fail();
    // Runs after the touched notes are thinned and inside the same transaction, so its time mark
    // is committed only together with the deletions.
    if (!thinAll(nowMs, rules))
        return fail();
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail();
    return recorded;
}

// Expects the transaction of write() to be open and leaves the rollback to it. Base rows are not
// selected, so they neither get deleted nor take the place of the newest version.
Outcome HistoryStore::thin(const QString& noteId, qint64 now, const HistoryRules& rules)
{
    Statement select(db, "SELECT key, time FROM versions WHERE note = ?1 AND base = 0");
    Statement remove(db, "DELETE FROM versions WHERE key = ?1");
    if (!select || !remove)
        return failure(db, openPath);
    select.bind(1, noteId);
    // The two lists run in parallel, so an index from versionsToThin() finds its key. All rows are
    // read before the first delete, which keeps the query from walking a table that is changing.
    QList<qint64> keys;
    QList<qint64> times;
    int step;
    while ((step = select.step()) == SQLITE_ROW) {
        keys.append(select.integer(0));
        times.append(select.integer(1));
    }
    if (step != SQLITE_DONE)
        return failure(db, openPath);
    for (const int i : versionsToThin(times, now, rules)) {
        remove.reset();
        remove.bind(1, keys[i]);
        if (remove.step() != SQLITE_DONE)
            return failure(db, openPath);
    }
    return Outcome::success();
}

// Notes that stopped changing keep the versions of their busy days until the rules thin them:
// once a day every note with more than one version is looked at.
Outcome HistoryStore::thinAll(qint64 now, const HistoryRules& rules)
{
    Statement last(db, "SELECT value FROM meta WHERE key = 'thinned'");
    if (!last)
        return failure(db, openPath);
    // A mark 23 hours old ends the work here; one of exactly 24 hours lets it run, and so does a
    // missing mark. A mark lying in the future, after the clock was set back, does not hold the
    // thinning up.
    if (last.step() == SQLITE_ROW && now - last.integer(0) < dayMs && now >= last.integer(0))
        return Outcome::success();
    // A single version is the newest of its note and would stay anyway, so such notes are left
    // out.
    Statement notes(db, "SELECT note FROM versions WHERE base = 0 GROUP BY note "
                        "HAVING count(*) > 1");
    if (!notes)
        return failure(db, openPath);
    QStringList ids;
    while (notes.step() == SQLITE_ROW)
        ids.append(notes.text(0));
    for (const QString& id : ids)
        if (const Outcome thinned = thin(id, now, rules); !thinned)
            return thinned;
    // Written only after every listed note was thinned, so a failure leaves the old mark and a
    // later save tries again.
    Statement mark(db, "INSERT OR REPLACE INTO meta(key, value) VALUES('thinned', ?1)");
    if (!mark)
        return failure(db, openPath);
    mark.bind(1, now);
    return mark.step() == SQLITE_DONE ? Outcome::success() : failure(db, openPath);
}

// Returns rows newest first. When reading breaks off midway, the list may already hold some rows,
// so callers should look at the outcome first.
HistoryStore::Versions HistoryStore::versions(const QString& path, const QString& noteId)
{
    Versions result;
    // A store that was not made yet gives an empty list and no error; the read-only open below
    // would fail on it.
    if (!QFile::exists(path))
        return result;
    sqlite3* reader = nullptr;
    const QByteArray name = QFile::encodeName(path);
    const auto closing = [&] { sqlite3_close_v2(reader); };
    if (sqlite3_open_v2(name.constData(), &reader, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        static_cast<Outcome&>(result) = Outcome::failure(
            QCoreApplication::translate("HistoryStore", "The note history %1 could not be read.")
                .arg(path),
            reader ? QString::fromUtf8(sqlite3_errmsg(reader)) : QString());
        closing();
        return result;
    }
    sqlite3_busy_timeout(reader, 2000);
    {
        Statement select(reader, "SELECT key, time, title, text, view, flags, planned, cost "
                                 "FROM versions WHERE note = ?1 ORDER BY time DESC, key DESC");
        if (select) {
            select.bind(1, noteId);
            int step;
            while ((step = select.step()) == SQLITE_ROW)
                result.list.append(versionFrom(select, noteId));
            if (step == SQLITE_DONE) {
                // The statement is still alive here. sqlite3_close_v2() allows that and frees the
                // connection once the statement is finalized at the end of the scope.
                closing();
                return result;
            }
        }
        // Reached when the statement could not be prepared, for instance because the table is
        // missing, or when a step failed. The message is read while the connection is still open.
        static_cast<Outcome&>(result) = Outcome::failure(
            QCoreApplication::translate("HistoryStore", "The note history %1 could not be read.")
                .arg(path),
            QString::fromUtf8(sqlite3_errmsg(reader)));
    }
    closing();
    return result;
}

} // namespace persistence
