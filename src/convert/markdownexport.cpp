/*
 * Writes a tree of notes as a folder of Markdown files with one JSON metadata file at the top, and
 * reads such a folder back into a tree. On the way out the calling thread walks the tree, chooses
 * names, rewrites picture links and builds the metadata records, while two workers write the
 * queued files into a temporary folder. The metadata is queued last, and once the workers have
 * ended without a failure the temporary folder is renamed into place. On the way back the metadata
 * leads, and the paths it names are checked before they are opened. Link spelling, record fields
 * and omitted defaults are shared by both halves, so a change in one needs its match in the other.
 */
#include "markdownexport.h"

#include "filewriter.h"
#include "imagefolders.h"
#include "inputlimits.h"
#include "safefilenames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace convert
{

namespace
{

QString tr(const char* text)
{
    return QCoreApplication::translate("convert", text);
}

const QString formatName = QStringLiteral("kestrelbook-folder");
// The reader accepts this number alone, so raising it makes folders written before unreadable
// unless the check there is widened.
constexpr int formatVersion = 1;

QString firstLine(const QString& text)
{
    // Without a line break indexOf gives -1, and left(-1) returns the whole text, so a text of one
    // line is its own first line.
    return text.left(text.indexOf('\n'));
}

// A file name as a link in Markdown: the characters that would end or break the link escaped.
QString linkTo(const QString& fileName)
{
    // Spaces and parentheses are not in the list of kept characters: "cat (1).png" becomes
    // "cat%20%281%29.png". The reader calls this function again to find the links, so both sides
    // have to spell them alike.
    return QString::fromUtf8(QUrl::toPercentEncoding(fileName, "!$&'*+,;=@~-._"));
}

// A string as JSON: the quote, the backslash and control characters escaped, the rest as UTF-8.
void appendJson(QByteArray& out, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    out.reserve(out.size() + utf8.size() + 2);
    out += '"';
    // Plain bytes are copied in runs that start at plainFrom; a byte that needs escaping ends the
    // run. For a"b the loop copies a, then writes the escaped quote, and the b is left for the
    // append after the loop.
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        // The cast to unsigned matters: with a signed char the bytes of a non-ASCII character
        // would be negative, count as below 0x20 and be escaped one by one.
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte >= 0x20 && byte != '"' && byte != '\\')
            continue;
        out.append(utf8.constData() + plainFrom, i - plainFrom);
        plainFrom = i + 1;
        if (byte >= 0x20) {
            out += '\\';
            out += char(byte);
        } else {
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        }
    }
    out.append(utf8.constData() + plainFrom, utf8.size() - plainFrom);
    out += '"';
}

// As Qt's JSON writes a number: the shortest form that reads back the same, null for what JSON
// cannot hold.
QByteArray jsonNumber(double value)
{
    if (!qIsFinite(value))
        return "null";
    return QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

Outcome writeNewFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // NewOnly makes the open fail when the file already exists, so two notes or pictures that were
    // given the same name cause an error and do not overwrite each other.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return Outcome::failure(file.errorString());
    if (const filewriter::Result written = filewriter::writeAll(file, bytes); !written)
        return written;
    // Buffered bytes may fail to reach the disk as late as the flush or the close, for instance
    // when it is full, so both are checked before the file counts as written.
    if (!file.flush())
        return Outcome::failure(file.errorString());
    file.close();
    if (file.error() != QFileDevice::NoError)
        return Outcome::failure(file.errorString());
    return Outcome::success();
}

// Writes the folder's files on two threads while the caller goes on to the next note: making
// a hundred thousand small files is the file system's work, and it takes them faster side by
// side. The first failure stops the rest; the queue is bounded so that only a few hundred
// texts wait in memory.
class ParallelFiles
{
public:
    ParallelFiles()
    {
        // The threads start in the body, when the other members are already constructed, because
        // run uses the mutex, the queue and the flags at once.
        for (auto& thread : threads)
            thread = std::thread([this] { run(); });
    }
    // What still waits when the caller gives up (a cancel, a failure) is not written.
    ~ParallelFiles()
    {
        {
            std::lock_guard lock(mutex);
            jobs.clear();
        }
        finish();
    }

    // The file at path, shown as relative in a failure, gets the bytes, or a copy of the file
    // at from when it is not empty. False once any file has failed.
    bool add(const QString& path, const QString& relative, QByteArray bytes, QString from = {})
    {
        std::unique_lock lock(mutex);
        // Blocks the caller while 256 jobs wait. A failure ends the wait too, since the workers
        // then stop taking jobs and room might not come.
        roomLeft.wait(lock, [this] { return jobs.size() < maxQueued || failed(); });
        if (failed())
            return false;
        jobs.push_back({path, relative, std::move(bytes), std::move(from)});
        workToDo.notify_one();
        return true;
    }

    bool failed() const { return anyFailed; }

    // Waits for every file; the relative path and reason of the first that failed, if any.
    std::pair<QString, QString> finish()
    {
        {
            std::lock_guard lock(mutex);
            // closing does not drop what is queued: the workers go on until the queue is empty and
            // then return. No worker is left afterwards, so finish has to come after the last add.
            closing = true;
        }
        workToDo.notify_all();
        // A joined thread is no longer joinable, so finish may be called again, as the destructor
        // does after allWritten.
        for (auto& thread : threads)
            if (thread.joinable())
                thread.join();
        // Read without the lock, which is sound because both workers have ended by now.
        return {firstFailure, failureReason};
    }

private:
    // With from empty the bytes are written, otherwise they are ignored and the file at from is
    // copied.
    struct Job {
        QString path;
        QString relative;
        QByteArray bytes;
        QString from;
    };
    static constexpr size_t maxQueued = 256;

    void run()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                workToDo.wait(lock, [this] { return !jobs.empty() || closing || failed(); });
                // Closing alone does not end a worker while jobs remain, but a failure does, and
                // leaves the rest of the queue unwritten.
                if (jobs.empty() || failed())
                    return;
                job = std::move(jobs.front());
                jobs.pop_front();
                roomLeft.notify_one();
            }
            // The lock is released before the disk work; held any longer, it would make the two
            // workers take turns.
            Outcome written;
            if (job.from.isEmpty()) {
                written = writeNewFile(job.path, job.bytes);
            } else if (const filewriter::Contents read = filewriter::readWhole(job.from); !read) {
                written = read;
            } else {
                written = writeNewFile(job.path, read.bytes);
            }
            if (!written) {
                std::lock_guard lock(mutex);
                // Both workers may fail at nearly the same time. The first one's path and reason
                // are kept, so that they belong to the same file.
                if (!failed()) {
                    failureReason = written.reason;
                    firstFailure = job.relative;
                    anyFailed = true;
                }
                // Wakes a caller waiting for room as well as the other worker, so that both notice
                // the failure and stop waiting.
                roomLeft.notify_all();
                workToDo.notify_all();
            }
        }
    }

    std::mutex mutex;
    std::condition_variable workToDo;
    std::condition_variable roomLeft;
    std::deque<Job> jobs;
    bool closing = false;
    // Set under the lock once the first failure is kept; the caller reads it between notes.
    std::atomic_bool anyFailed = false;
    QString firstFailure;
    QString failureReason;
    std::array<std::thread, 2> threads;
};

// Holds the outline and the options by reference, so both have to outlive it. writeAll is meant to
// run once, as it ends the worker threads.
class FolderWriter
{
public:
    FolderWriter(const Outline& outline, const ExportOptions& options, const QString& staging)
        : outline(outline), options(options), staging(staging),
          steps(options.progress, int(outline.order.size()))
    {
    }

    ExportResult result;

    bool writeAll()
    {
        // The top folder also holds the metadata file, so that file's name is handed to its set of
        // names before a note or picture asks for one.
        FolderNames names({folderMetadataName()});
        for (int note : outline.top) {
            // A top note whose home is another note is a clone here: its file is written below
            // that home, and the top list in the metadata keeps its place.
            if (outline.home[note] != 0)
                ++result.clones;
            else if (!writeNote(note, QString(), names))
                return false;
        }
        // One line a note, as the documentation shows it, written directly: Qt's JSON objects
        // cost more than making the notes' files.
        QByteArray metadata = "{\n    \"format\": ";
        appendJson(metadata, formatName);
        metadata +=
            ",\n    \"version\": " + QByteArray::number(formatVersion) + ",\n    \"root\": ";
        appendJson(metadata, outline.tree->notes[0].name);
        metadata += ",\n    \"top\": ";
        appendIds(metadata, outline.top);
        metadata += ",\n    \"notes\": [";
        bool first = true;
        // The records were filled in by writeNote. The reader refuses a note that comes before its
        // parent, so this order has to give parents first.
        for (int note : outline.order) {
            metadata += first ? "\n        " : ",\n        ";
            metadata += records[note];
            first = false;
        }
        metadata += "\n    ]\n}\n";
        // writeFile merely queues the metadata, so success is known after allWritten has waited
        // for the workers.
        return writeFile(folderMetadataName(), std::move(metadata)) && allWritten();
    }

private:
    const Outline& outline;
    const ExportOptions& options;
    QString staging;
    Steps steps;
    // Per note of the tree, its entry in the metadata.
    QList<QByteArray> records = QList<QByteArray>(outline.tree->size());
    // Declared last and therefore destroyed first: the workers have ended before the other members
    // go.
    ParallelFiles files;

    void appendIds(QByteArray& out, const QList<int>& notes) const
    {
        out += '[';
        for (qsizetype i = 0; i < notes.size(); ++i) {
            if (i > 0)
                out += ", ";
            appendJson(out, outline.tree->notes[notes[i]].id);
        }
        out += ']';
    }

    bool fail(const QString& path, const QString& reason)
    {
        result.ok = false;
        result.reason = QCoreApplication::translate("convert", "Cannot write %1.")
                            .arg(QDir::toNativeSeparators(path));
        result.systemError = reason;
        return false;
    }

    bool writeFile(const QString& relative, QByteArray bytes)
    {
        // add returns false once a file has failed. allWritten then joins the workers and puts
        // that failure into result, so the error shown may be about an earlier file than this one.
        return files.add(staging + '/' + relative, relative, std::move(bytes)) || allWritten();
    }

    bool copyFile(const QString& from, const QString& relative)
    {
        return files.add(staging + '/' + relative, relative, {}, from) || allWritten();
    }

    bool allWritten()
    {
        const auto [failedFile, reason] = files.finish();
        return failedFile.isEmpty() || fail(failedFile, reason);
    }

    // Writes the note and the notes that stand in full below it; dir is relative to the
    // folder and ends with "/" unless it is the top.
    bool writeNote(int note, const QString& dir, FolderNames& names)
    {
        const merge::Note& values = outline.tree->notes[note];
        // One stem serves the note's file and the folder of its children: a note "Plan" gives
        // "Plan.md" and, if needed, "Plan/".
        const QString stem = names.takeStem(values.name, QStringLiteral(".md"));
        const QString file = dir + stem + ".md";
        const ShownText shown = shownText(values, options.password);
        QString text = shown.text;
        QList<std::pair<QString, QString>> pictures; // file in the folder, target
        const QList<PictureReference> references =
            shown.closed ? picturesOfClosedNote(values, options.imageFolder)
                         : pictureReferences(text, options.imageFolder);
        QHash<QString, QString> copied; // target -> file name beside the note
        // Goes from the last reference to the first, because each replacement may change the
        // length of the text. With links at 10 and 50, changing the one at 50 first leaves offset
        // 10 valid.
        for (auto it = references.rbegin(); it != references.rend(); ++it) {
            QString& name = copied[it->target];
            // A target shown twice in the note is copied once, and the second link gets the same
            // file name.
            if (name.isEmpty()) {
                name = names.takeFileName(QFileInfo(it->target).fileName());
                if (!copyFile(it->path, dir + name))
                    return false;
                ++result.pictures;
                pictures.prepend({dir + name, it->target});
            }
            // The references of a closed note do not come from the text written here, so their
            // offsets must not be used on it, though their pictures are copied.
            if (!shown.closed)
                text.replace(it->targetStart, it->targetLength, linkTo(name));
        }
        if (!writeFile(file, text.toUtf8()))
            return false;

        QByteArray& record = records[note];
        record = "{\"id\": ";
        appendJson(record, values.id);
        record += ", \"file\": ";
        appendJson(record, file);
        if (outline.home[note] != 0) {
            record += ", \"parent\": ";
            appendJson(record, outline.tree->notes[outline.home[note]].id);
        }
        // The title is stored just when the file's first line does not give it; the reader falls
        // back to that line. Rewriting a picture link in the first line can make the two differ.
        if (firstLine(text) != values.name) {
            record += ", \"title\": ";
            appendJson(record, values.name);
        }
        // Fields at their default are left out, and the reader puts the same default back: an
        // empty view, and 0 for the planned value and the cost.
        if (!values.view.isEmpty()) {
            record += ", \"view\": ";
            appendJson(record, values.view);
        }
        record += ", \"flags\": " + QByteArray::number(values.flags);
        if (values.time != 0)
            record += ", \"planned\": " + jsonNumber(values.time);
        if (values.cost != 0)
            record += ", \"cost\": " + QByteArray::number(values.cost);
        if (shown.sealed) {
            record += ", \"sealed\": ";
            // Keeps the stored text and not the shown one, so that reading the folder back
            // restores it unchanged whatever the file shows.
            appendJson(record, values.text);
        }
        if (!pictures.isEmpty()) {
            record += ", \"pictures\": [";
            for (qsizetype i = 0; i < pictures.size(); ++i) {
                record += i > 0 ? ", {\"file\": " : "{\"file\": ";
                appendJson(record, pictures[i].first);
                record += ", \"target\": ";
                appendJson(record, pictures[i].second);
                record += '}';
            }
            record += ']';
        }
        const QList<int>& children = outline.tree->children[note];
        if (!children.isEmpty()) {
            record += ", \"children\": ";
            // Clones are listed too. They have no file or folder at this place, so this list alone
            // tells that they belong here.
            appendIds(record, children);
        }
        record += '}';
        ++result.notes;
        if (shown.closed)
            ++result.closed;
        // A cancel sets no reason here; exportMarkdownFolder sees the flag and returns
        // cancelledExport instead.
        if (!steps.next()) {
            result.ok = false;
            result.cancelled = true;
            return false;
        }

        // The folder is made once, at the first child that stands here in full; a note with
        // nothing but clones below it gets none. It is made directly and not queued, because the
        // workers need it to exist before they open files in it.
        bool anyInFull = false;
        for (int child : children) {
            if (outline.isClone(note, child)) {
                ++result.clones;
                continue;
            }
            if (!anyInFull) {
                anyInFull = true;
                if (!QDir(staging).mkdir(dir + stem))
                    return fail(dir + stem, QCoreApplication::translate(
                                                "convert", "The folder cannot be made."));
            }
        }
        if (!anyInFull)
            return true;
        // Names have to be unique within one folder, so each folder of children starts a new set.
        FolderNames inner;
        for (int child : children)
            if (!outline.isClone(note, child) && !writeNote(child, dir + stem + '/', inner))
                return false;
        return true;
    }
};

// Puts the whole folder written beside it in its place, over an existing one when allowed.
Outcome putInPlace(const QString& staging, const QString& folder)
{
    const QFileInfo info(folder);
    QString old;
    if (info.exists()) {
        // An existing folder is first moved to a hidden name beside it, with a number from 2
        // upwards when that name is taken: ".Notes.kbk-old", then ".Notes.kbk-old2".
        old = info.absolutePath() + "/." + info.fileName() + ".kbk-old";
        for (int n = 2; QFileInfo::exists(old); ++n)
            old = info.absolutePath() + "/." + info.fileName() + ".kbk-old" + QString::number(n);
        if (!QDir().rename(folder, old))
            return Outcome::failure(tr("Cannot replace %1.").arg(QDir::toNativeSeparators(folder)));
    }
    if (!QDir().rename(staging, folder)) {
        // The new folder could not take the place, so the former one is moved back before the
        // failure is reported.
        if (!old.isEmpty())
            QDir().rename(old, folder);
        return Outcome::failure(tr("Cannot write %1.").arg(QDir::toNativeSeparators(folder)));
    }
    // The former content is deleted only after the new folder stands. Whether the deletion
    // succeeds is not checked, as the export itself is complete.
    if (!old.isEmpty())
        QDir(old).removeRecursively();
    return Outcome::success();
}

} // namespace

QString folderMetadataName()
{
    return QStringLiteral("kestrelbook-folder.json");
}

ExportResult exportMarkdownFolder(const merge::Tree& tree, const QString& folder,
                                  const ExportOptions& options)
{
    const OutlineResult outline = outlineOf(tree, options.branch);
    if (!outline)
        return ExportResult::failed(outline);
    const QFileInfo info(folder);
    // force does not help here: a file at that path is refused, not replaced.
    if (info.exists() && !info.isDir())
        return ExportResult::failed(
            Outcome::failure(tr("%1 is not a folder.").arg(QDir::toNativeSeparators(folder))));
    // Hidden and system entries count as content too, so a folder with nothing but a dot file is
    // not taken for empty.
    if (info.isDir() && !options.force &&
        !QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System |
                              QDir::NoDotAndDotDot))
        return ExportResult::failed(Outcome::failure(
            tr("The folder %1 is not empty.").arg(QDir::toNativeSeparators(folder))));
    // Made in the same parent folder as the target, so that the final step is a rename on one file
    // system and not a copy. On an early return its destructor removes what was written.
    QTemporaryDir staging(info.absolutePath() + "/." + info.fileName() + ".kbk-export-XXXXXX");
    if (!staging.isValid())
        return ExportResult::failed(Outcome::failure(
            tr("Cannot write %1.").arg(QDir::toNativeSeparators(folder)), staging.errorString()));
    // Declared after staging and so destroyed before it: the workers stop before the temporary
    // folder is removed.
    FolderWriter writer(outline.outline, options, staging.path());
    if (!writer.writeAll())
        return writer.result.cancelled ? cancelledExport() : writer.result;
    const Outcome placed = putInPlace(staging.path(), folder);
    if (!placed)
        return ExportResult::failed(placed);
    return writer.result;
}

bool hasFolderMetadata(const QString& folder)
{
    // Asks just whether the file is there; readExportedFolder judges the content. A folder whose
    // metadata is damaged is therefore refused and not read as a plain folder of notes.
    return QFileInfo(folder + '/' + folderMetadataName()).isFile();
}

namespace
{

// A path inside the folder: relative, each part a plain name.
bool isPathInside(const QString& relative)
{
    // The backslash is refused because it separates folders on Windows, where one part could
    // otherwise name several.
    if (relative.isEmpty() || relative.contains('\\'))
        return false;
    const QStringList parts = relative.split('/');
    for (const QString& part : parts)
        if (!isPlainFileName(part))
            return false;
    return true;
}

bool isRegularFile(const QString& path)
{
    const QFileInfo info(path);
    // isFile follows links, so they are ruled out separately: a link could bring in content from
    // outside the folder.
    return info.isFile() && !info.isSymLink();
}

} // namespace

ExportedFolder readExportedFolder(const QString& folder)
{
    ExportedFolder result;
    // Marks the shared result as failed and returns a copy of it, so a check can end the function
    // in one statement.
    auto refuse = [&](const QString& detail) {
        result.ok = false;
        result.reason =
            tr("%1 does not describe this folder: %2").arg(folderMetadataName(), detail);
        return result;
    };
    filewriter::Contents read;
    if (!isRegularFile(folder + '/' + folderMetadataName()) ||
        !(read = filewriter::readWhole(folder + '/' + folderMetadataName())))
        return refuse(read.reason.isEmpty() ? tr("it cannot be read") : read.reason);
    QJsonParseError error;
    // JSON that is valid but not an object gives an empty object here, which the check of format
    // and version then refuses.
    const QJsonObject metadata = QJsonDocument::fromJson(read.bytes, &error).object();
    if (error.error != QJsonParseError::NoError)
        return refuse(error.errorString());
    if (metadata["format"].toString() != formatName || metadata["version"].toInt() != formatVersion)
        return refuse(tr("not a form this program writes"));

    merge::Tree& tree = result.tree;
    tree = merge::Tree::empty();
    tree.notes[0].name = metadata["root"].toString(tree.notes[0].name);
    const QJsonArray records = metadata["notes"].toArray();
    if (records.size() > maxTreeItems)
        return refuse(tr("too many notes"));
    QHash<QString, int> byId;
    // depth and childLists are indexed by the note's place in the tree and start with the root at
    // 0. Each note read adds one entry to both, which keeps them in step with tree.add.
    QList<int> depth{0};
    QList<QJsonArray> childLists{metadata["top"].toArray()};
    for (const QJsonValue& value : records) {
        const QJsonObject record = value.toObject();
        merge::Note note;
        note.id = record["id"].toString();
        if (note.id.isEmpty() || byId.contains(note.id))
            return refuse(tr("the id \"%1\" is missing or taken twice").arg(note.id));
        const QString parentId = record["parent"].toString();
        // No parent means the root. An id not met so far gives -1 and is refused, so a note cannot
        // be its own ancestor.
        const int parent = parentId.isEmpty() ? 0 : byId.value(parentId, -1);
        if (parent < 0)
            return refuse(tr("the note \"%1\" comes before its parent").arg(note.id));
        // The root has depth 0, so a parent at maxTreeDepth may not take another note and the
        // deepest note allowed is at maxTreeDepth.
        if (depth[parent] >= maxTreeDepth)
            return refuse(tr("the tree is too deep"));
        const QString file = record["file"].toString();
        filewriter::Contents text;
        if (!isPathInside(file) || !isRegularFile(folder + '/' + file) ||
            !(text = filewriter::readWhole(folder + '/' + file)))
            return refuse(tr("the file of the note \"%1\" cannot be read").arg(note.id));
        note.text = QString::fromUtf8(text.bytes);
        // The folder of the note's file with its slash: "A/B.md" gives "A/", and a file at the top
        // gives an empty string.
        const QString dir = file.contains('/') ? file.section('/', 0, -2) + '/' : QString();
        for (const QJsonValue& entry : record["pictures"].toArray()) {
            const QJsonObject picture = entry.toObject();
            const QString pictureFile = picture["file"].toString();
            const QString target = picture["target"].toString();
            // A target has exactly one slash, a folder and a file name; importExportedFolder
            // splits it there.
            if (!isPathInside(pictureFile) || !isRegularFile(folder + '/' + pictureFile) ||
                target.count('/') != 1 || !isPathInside(target))
                return refuse(tr("a picture of the note \"%1\" is not in place").arg(note.id));
            result.pictures.append({pictureFile, target});
            // The link names the picture relative to the note's file. For "A/B.md", the picture
            // "A/cat 1.png" and the target "5/1.png", "](cat%201.png)" becomes "](5/1.png)".
            if (pictureFile.startsWith(dir))
                note.text.replace("](" + linkTo(pictureFile.mid(dir.size())) + ')',
                                  "](" + target + ')');
        }
        // The name has to be settled before the sealed text replaces the file's text, since the
        // first line it may come from is then gone.
        note.name = record.contains("title") ? record["title"].toString() : firstLine(note.text);
        if (record.contains("sealed"))
            note.text = record["sealed"].toString();
        note.view = record["view"].toString();
        note.flags = quint8(record["flags"].toInt(TaskData::DefaultFlags));
        note.time = record["planned"].toDouble();
        note.cost = record["cost"].toInt();
        const int added = tree.add(note, parent);
        byId.insert(tree.notes[added].id, added);
        depth.append(depth[parent] + 1);
        childLists.append(record["children"].toArray());
    }
    // The order of each note's children, those in full first as the reader keeps them.
    for (int note = 0; note < tree.size(); ++note) {
        // An id that is unknown or listed twice is refused. The ids left in inFull are distinct
        // and have this note as their home, so an equal count proves that no child is missing from
        // the list.
        QList<int> inFull, clones;
        QSet<int> seen;
        for (const QJsonValue& id : childLists[note]) {
            const int child = byId.value(id.toString(), -1);
            if (child < 0 || seen.contains(child))
                return refuse(
                    tr("the children of \"%1\" are not as listed").arg(tree.notes[note].id));
            seen.insert(child);
            (tree.home[child] == note ? inFull : clones).append(child);
        }
        if (inFull.size() != tree.children[note].size())
            return refuse(tr("the children of \"%1\" are not as listed").arg(tree.notes[note].id));
        // tree.add placed the children in record order and without clones; this gives them the
        // listed order and adds the clones.
        tree.children[note] = inFull + clones;
    }
    return result;
}

Imported importExportedFolder(const QString& folder)
{
    ExportedFolder exported = readExportedFolder(folder);
    if (!exported)
        return failure(exported.text());
    Imported imported;
    imported.tree = std::move(exported.tree);
    QSet<QString> targets;
    for (const ExportedFolder::Picture& picture : exported.pictures) {
        // Several notes may show the same target, each with its own copy in the folder. The first
        // copy is read and the others are skipped.
        if (targets.contains(picture.target))
            continue;
        targets.insert(picture.target);
        const filewriter::Contents read = filewriter::readWhole(folder + '/' + picture.file);
        if (!read)
            return failure(tr("Cannot read %1: %2").arg(picture.file, read.reason));
        // "7/2.png" is split into the folder "7" and the file name "2.png".
        imported.pictures.append(
            {picture.target.section('/', 0, 0), picture.target.section('/', 1), read.bytes});
    }
    return imported;
}

} // namespace convert
