/*
 * Reads a CherryTree SQLite file into an Imported tree of notes. The rows are first loaded into
 * hashes keyed by node id or father id; then a recursive walk from father 0 creates the notes
 * through the builder, and the links for shared nodes come last, when the notes they point to
 * exist. One DatabaseReading object holds the hashes, the builder and the error state for all of
 * these steps. Failures come back in the returned Imported, as ok false with a reason.
 */
#include "cherrytree.h"
#include "inputlimits.h"
#include "readers.h"
#include "task.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QUrl>

#include <sqlite3.h>
#include <tinyxml2.h>

#include <algorithm>
#include <functional>

namespace convert
{

namespace
{

// Closes the handle on every return path, after a failed open too, when SQLite may still have
// allocated one for its error text. Statements have to be finalized before this runs, which holds
// because they live only inside the select lambda.
struct Database {
    sqlite3* db = nullptr;
    ~Database() { sqlite3_close(db); }
};

struct Statement {
    sqlite3_stmt* statement = nullptr;
    ~Statement() { sqlite3_finalize(statement); }
};

// A NULL column gives an empty string. The text is fetched before its length because fetching may
// convert the value to UTF-8, and the byte count has to be that of the converted form.
QString columnText(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(statement, column)) : QString();
}

struct NodeRow {
    QString name;
    QString text;
    QString syntax;
    QString tags;
    qint64 readOnly = 0; // the custom icon in the bits above
};

struct Child {
    qint64 node = 0;
    qint64 sequence = 0;
    qint64 master = 0;
};

struct DatabaseReading {
    DatabaseReading(Imported& imported, const Progress& progress)
        : imported(imported), builder(imported), progress(progress)
    {
    }

    Imported& imported;
    Builder builder;
    const Progress& progress;
    QHash<qint64, NodeRow> nodes;
    QHash<qint64, QList<Child>> children;
    QHash<qint64, QList<cherry::Object>> objects;
    // Node id to note index. It is also the record of which nodes are placed already, which is
    // what ends loops in place().
    QHash<qint64, int> noteOf;
    // The parent note and the master's node id of each shared child, kept until the walk is over
    // because the master may be placed later than its share.
    QList<QPair<int, qint64>> sharedPlaces;
    qint64 done = 0;

    bool fail(const QString& reason)
    {
        imported.ok = false;
        imported.reason = reason;
        return false;
    }

    // Gives setNodeText an element with "rich_text" children in every case: the node's own parsed
    // XML, or a made-up element whose single child holds the whole string. The second form serves
    // plain nodes and also rich ones whose XML does not parse, so their raw text is kept.
    void setText(int note, const NodeRow& row, QList<cherry::Object> objects)
    {
        const bool rich = row.syntax == QLatin1String("custom-colors");
        // Rich text is kept as the XML form's elements, other nodes as the text itself.
        tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
        const QByteArray bytes = row.text.toUtf8();
        const tinyxml2::XMLElement* texts = nullptr;
        if (rich && doc.Parse(bytes.constData(), size_t(bytes.size())) == tinyxml2::XML_SUCCESS)
            texts = doc.RootElement();
        if (!texts) {
            // Drops what a failed parse left, its error state included. The texts pointer leads
            // into doc, so doc has to stay alive until setNodeText returns.
            doc.Clear();
            tinyxml2::XMLElement* top = doc.NewElement("node");
            doc.InsertEndChild(top);
            top->InsertNewChildElement("rich_text")->SetText(bytes.constData());
            texts = top;
        }
        cherry::setNodeText(builder, imported, note, texts, std::move(objects), rich, row.syntax);
    }

    // Adds the children of one father below the note "parent" and recurses into each. False means
    // that imported already holds the reason, so callers only pass it on. A father without rows
    // gives an empty list, which ends the recursion.
    bool place(qint64 father, int parent, int depth)
    {
        QList<Child> list = children.value(father);
        // Stable, so children with the same sequence keep the order their rows were read in.
        std::stable_sort(list.begin(), list.end(),
                         [](const Child& a, const Child& b) { return a.sequence < b.sequence; });
        for (const Child& child : list) {
            if (depth > maxTreeDepth)
                return fail(QCoreApplication::translate("convert", "The tree is more than %1 "
                                                                   "levels deep (node %2).")
                                .arg(maxTreeDepth)
                                .arg(child.node));
            // The caller is asked at each 256th child row visited; shared and repeated rows count
            // too.
            if (progress && ++done % 256 == 0 && !progress(done, nodes.size()))
                return fail(QCoreApplication::translate("convert", "The import was cancelled."));
            // A shared child gets no note of its own and nothing is walked below it. With node 7,
            // master 3 and parent note 2, the pair (2, 3) is stored and linked later. A node that
            // names itself as master is an ordinary one.
            if (child.master > 0 && child.master != child.node) {
                sharedPlaces.append({parent, child.master});
                continue;
            }
            // A node named twice as a child, or below itself, stands once.
            if (noteOf.contains(child.node))
                continue;
            const NodeRow row = nodes.value(child.node);
            const int note = builder.add(parent, row.name);
            // Recorded before the recursion: if node 5 comes up again somewhere below itself, it
            // is found here and skipped instead of recursing further.
            noteOf.insert(child.node, note);
            setText(note, row, objects.take(child.node));
            // Only the lowest bit decides: 5 (binary 101) is read-only, 4 (binary 100) is not.
            if (row.readOnly & 1)
                builder.setFlag(note, TaskData::ReadOnlyFlag, true);
            if (!row.tags.isEmpty())
                imported.lose(Lost::Tags);
            if (!place(child.node, note, depth + 1))
                return false;
        }
        return true;
    }
};

} // namespace

Imported readCherryTreeDatabase(const QString& path, const Progress& progress)
{
    const QString encrypted = cherry::encryptedFileReason(path);
    if (!encrypted.isEmpty())
        return failure(encrypted);
    const QString notRegular = notRegularFileReason(path);
    if (!notRegular.isEmpty())
        return failure(QCoreApplication::translate("convert", "%1 %2.").arg(path, notRegular));
    if (!QFileInfo::exists(path))
        return failure(QCoreApplication::translate("convert", "%1 does not exist.").arg(path));
    Database database;
    // Percent-encoding keeps "?", "#" and "%" in the path from being read as URI syntax: "a?b"
    // becomes "a%3Fb". Slashes stay as they are.
    const QString uri = QStringLiteral("file:%1?mode=ro")
                            .arg(QString::fromLatin1(QUrl::toPercentEncoding(path, "/")));
    auto broken = [&](const QString& what) {
        return failure(QCoreApplication::translate("convert", "%1 is not a CherryTree database: "
                                                              "%2.")
                           .arg(path, what));
    };
    // SQLite reads the content only when a query needs it, so a file that is no database usually
    // passes here and fails in the first select, which ends in the same message.
    if (sqlite3_open_v2(uri.toUtf8().constData(), &database.db,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK)
        return broken(QString::fromUtf8(sqlite3_errmsg(database.db)));
    Imported imported;
    DatabaseReading reading(imported, progress);
    // Each table's rows, handed to the function one at a time.
    auto select = [&](const char* sql, const std::function<void(sqlite3_stmt*)>& row) {
        Statement statement;
        // A column or table that does not exist already fails here, before any row is delivered.
        // The fallback query for children relies on that.
        if (sqlite3_prepare_v2(database.db, sql, -1, &statement.statement, nullptr) != SQLITE_OK)
            return false;
        int step;
        while ((step = sqlite3_step(statement.statement)) == SQLITE_ROW)
            row(statement.statement);
        return step == SQLITE_DONE;
    };
    const auto addChild = [&](sqlite3_stmt* s) {
        reading.children[sqlite3_column_int64(s, 1)].append(
            {sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 2), sqlite3_column_int64(s, 3)});
    };
    // The && chain stops at the first query that fails, so the error message read from the
    // connection afterwards belongs to that query.
    const bool read =
        select("SELECT node_id, name, txt, syntax, tags, is_ro FROM node",
               [&](sqlite3_stmt* s) {
                   NodeRow& row = reading.nodes[sqlite3_column_int64(s, 0)];
                   row.name = columnText(s, 1);
                   row.text = columnText(s, 2);
                   row.syntax = columnText(s, 3);
                   row.tags = columnText(s, 4);
                   row.readOnly = sqlite3_column_int64(s, 5);
               }) &&
        // Files of the versions before shared nodes have no master_id.
        (select("SELECT node_id, father_id, sequence, master_id FROM children", addChild) ||
         select("SELECT node_id, father_id, sequence, 0 FROM children", addChild)) &&
        select("SELECT node_id, offset, justification, anchor, png, filename FROM image",
               [&](sqlite3_stmt* s) {
                   cherry::Object object;
                   object.offset = sqlite3_column_int64(s, 1);
                   const QString justification = columnText(s, 2);
                   object.aligned = !justification.isEmpty() && justification != "left";
                   // An anchor name wins over a file name, and only a row with neither is taken as
                   // a picture.
                   if (!columnText(s, 3).isEmpty()) {
                       object.kind = cherry::Object::Anchor;
                   } else if (!columnText(s, 5).isEmpty()) {
                       object.kind = cherry::Object::AttachedFile;
                   } else {
                       const char* png = static_cast<const char*>(sqlite3_column_blob(s, 4));
                       object.png = QByteArray(png, sqlite3_column_bytes(s, 4));
                   }
                   reading.objects[sqlite3_column_int64(s, 0)].append(std::move(object));
               }) &&
        select("SELECT node_id, offset, justification, txt FROM grid",
               [&](sqlite3_stmt* s) {
                   cherry::Object object;
                   object.kind = cherry::Object::Table;
                   object.offset = sqlite3_column_int64(s, 1);
                   object.aligned = !columnText(s, 2).isEmpty() && columnText(s, 2) != "left";
                   tinyxml2::XMLDocument doc;
                   const QByteArray xml = columnText(s, 3).toUtf8();
                   // A table whose XML does not parse is still appended, without rows, because the
                   // offsets of later objects count it.
                   if (doc.Parse(xml.constData(), size_t(xml.size())) == tinyxml2::XML_SUCCESS &&
                       doc.RootElement())
                       object.rows = cherry::tableRows(doc.RootElement());
                   reading.objects[sqlite3_column_int64(s, 0)].append(std::move(object));
               }) &&
        select("SELECT node_id, offset, justification, txt, syntax FROM codebox",
               [&](sqlite3_stmt* s) {
                   cherry::Object object;
                   object.kind = cherry::Object::Code;
                   object.offset = sqlite3_column_int64(s, 1);
                   object.aligned = !columnText(s, 2).isEmpty() && columnText(s, 2) != "left";
                   object.code = columnText(s, 3);
                   object.syntax = columnText(s, 4);
                   reading.objects[sqlite3_column_int64(s, 0)].append(std::move(object));
               });
    if (!read)
        return broken(QString::fromUtf8(sqlite3_errmsg(database.db)));
    if (reading.nodes.size() > maxTreeItems)
        return failure(QCoreApplication::translate("convert", "%1 holds more than %2 notes.")
                           .arg(path)
                           .arg(maxTreeItems));
    if (!reading.place(0, 0, 1))
        return imported;
    // Runs after the whole walk. A master that never got a note yields -1 and its share is left
    // out.
    for (const auto& [parent, master] : reading.sharedPlaces)
        if (const int note = reading.noteOf.value(master, -1); note > 0)
            reading.builder.link(parent, note);
    return imported;
}

} // namespace convert
