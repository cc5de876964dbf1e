#include "databaseparser.h"
#include "filewriter.h"
#include "inputlimits.h"
#include "memoryhints.h"
#include "report.h"
#include "task.h"
#include "taskmodel.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

using namespace tinyxml2;
using databasexml::Attribute;

namespace
{

// Flags are one or two hex digits in every file the program writes; anything else is read as
// QString reads it.
quint8 flagsFrom(const char* value)
{
    int flags = 0;
    const char* p = value;
    for (; *p && p - value < 2; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9')
            flags = flags * 16 + (c - '0');
        else if (c >= 'a' && c <= 'f')
            flags = flags * 16 + (c - 'a' + 10);
        else
            break;
    }
    if (p != value && !*p)
        return quint8(flags);
    bool ok = false;
    flags = QString::fromUtf8(value).toInt(&ok, 16);
    return ok ? quint8(flags & 0xff) : 0;
}

// An integer as the file's numbers were always read: hexadecimal after "0x", else decimal,
// each as sscanf takes it.
bool intFrom(const char* value, int& to)
{
    const char* p = value;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        unsigned hex = 0;
        if (std::sscanf(value, "%x", &hex) != 1)
            return false;
        to = int(hex);
        return true;
    }
    return std::sscanf(value, "%d", &to) == 1;
}

// The fields of a note from its element's attributes; the parser refuses a name given twice.
TaskData noteFromAttributes(std::vector<Attribute>& attributes)
{
    TaskData note;
    const Attribute *name = nullptr, *id = nullptr, *text = nullptr, *view = nullptr,
                    *time = nullptr, *cost = nullptr, *flags = nullptr;
    for (const Attribute& a : attributes) {
        const Attribute** slot = nullptr;
        switch (a.name[0]) {
        case 'n':
            slot = a.is("name", 4) ? &name : nullptr;
            break;
        case 'i':
            slot = a.is("id", 2) ? &id : nullptr;
            break;
        case 't':
            slot = a.is("text", 4) ? &text : a.is("time", 4) ? &time : nullptr;
            break;
        case 'v':
            slot = a.is("view", 4) ? &view : nullptr;
            break;
        case 'c':
            slot = a.is("cost", 4) ? &cost : nullptr;
            break;
        case 'f':
            slot = a.is("flags", 5) ? &flags : nullptr;
            break;
        default:
            break;
        }
        if (slot)
            *slot = &a;
    }
    if (name)
        note.name = databasexml::decodedString(*name);
    if (id)
        note.id = databasexml::decodedString(*id);
    if (note.id.isEmpty())
        note.id = note.name;
    if (text)
        note.text = databasexml::decodedString(*text);
    if (view)
        note.view = databasexml::decodedString(*view);
    // Numbers are read as sscanf reads them, as they always were.
    if (time) {
        databasexml::decode(time->value, time->valueEnd);
        if (std::sscanf(time->value, "%lf", &note.time) != 1)
            note.time = 0;
    }
    if (cost) {
        databasexml::decode(cost->value, cost->valueEnd);
        if (!intFrom(cost->value, note.cost))
            note.cost = 0;
    }
    // A note written without flags gets the flags of a new note.
    if (flags) {
        databasexml::decode(flags->value, flags->valueEnd);
        note.flags = flagsFrom(flags->value);
    }
    return note;
}

// The reader fills the tree during a reset of the model, so nothing is announced row by row.
struct Extent {
    qint64 items = 1;
    int depth = 1;
};

// What the forecast of the links knows of a note: the extent of a note without links at or
// below it is that of its subtree in the file, known as soon as the note is read; the others
// are worked out once every note is in.
struct ForecastEntry {
    TaskData* note;
    enum State : quint8 { Unknown, Open, Done } state = Unknown;
    Extent extent;
};

// The subtrees read below an element: what they add to its extent, whether links stand anywhere
// in them, and whether the element itself holds links.
struct Below {
    qint64 items = 0;
    int depth = 0;
    bool links = false;
    bool ownLinks = false;
};

// An element with links, its own note and that note's level below the root, and where the
// ids its links name stand among Reading::linkIds.
struct LinkHolder {
    const TaskData* note;
    int level;
    size_t firstLink;
    size_t links;
};

// A link as the file holds it: the note it goes below, the note it names, and the level of the
// first (the root's is 0), or -1 when the link is not its element's own (ids taken twice).
struct Link {
    const TaskData* holder;
    TaskData* target;
    int level;
};

struct Reading {
    TreeListener& listener;
    QStringList duplicates;
    // Items made so far, and the time spent copying: a last guard, should the forecast below
    // ever fall short, that stops the read rather than filling the memory.
    qint64 items = 0;
    QElapsedTimer copying;
    bool tooLarge = false;
    // The elements that hold links, each after those inside it; the top element, whose links
    // go below the root, last.
    std::vector<LinkHolder> withLinks;
    // The ids their links name, holder by holder.
    std::vector<QString> linkIds;
    // The links of those elements in that order, for the notes that hold them now.
    std::vector<Link> links;
    // What the notes of the file make below the root, before any link.
    Below read;
    // Every note read, in the order of the file; each finds its entry through its walkMark.
    std::vector<ForecastEntry> forecast;
};

// Long enough for any tree within the bound even on a slow machine.
constexpr qint64 maxCopyingMs = 60'000;

// Builds the notes as the parser reads their elements: the elements named "task" below the
// top element and below each other, and the links of each, named by elements "link" among its
// children. Any other element is passed over with all that stands in it.
class TreeBuilder
{
public:
    TreeBuilder(Task* root, Reading& reading) : reading(reading) { frames.emplace_back(root); }

    void element(const char* name, qsizetype nameSize, std::vector<Attribute>& attributes,
                 bool closed, int level)
    {
        Frame& parent = frames.back();
        if (level == 0) {
            // Only the first element on the top level is read: a document with more is refused.
            if (topSeen) {
                if (!closed)
                    frames.emplace_back(nullptr);
                return;
            }
            topSeen = true;
            for (Attribute& a : attributes)
                if (a.is("name", 4))
                    parent.item->data->name = databasexml::decodedString(a);
            Task* const root = parent.item;
            if (closed)
                finishTop(Frame(nullptr));
            else
                frames.emplace_back(root);
            return;
        }
        // Below an element that is not read, or below a link.
        if (!parent.item || frames.size() != size_t(level) + 1) {
            if (!closed)
                ++skipped;
            return;
        }
        if (isName(name, nameSize, "link", 4)) {
            parent.below.ownLinks = true;
            QString with;
            for (Attribute& a : attributes)
                if (a.is("with", 4))
                    with = databasexml::decodedString(a);
            parent.linkIds.push_back(std::move(with));
            if (!closed)
                ++skipped;
            return;
        }
        if (!isName(name, nameSize, "task", 4)) {
            if (!closed)
                ++skipped;
            return;
        }
        TaskData* note =
            parent.item->addNoteOutsideTable(noteFromAttributes(attributes), reading.listener);
        ++reading.items;
        const size_t slot = reading.forecast.size();
        reading.forecast.push_back({note, ForecastEntry::Unknown, {}});
        note->walkMark = int(slot + 1);
        frames.emplace_back(note->items.last(), slot);
        if (closed)
            endElement();
    }

    void endElement()
    {
        if (skipped > 0) {
            --skipped;
            return;
        }
        Frame done = std::move(frames.back());
        frames.pop_back();
        if (frames.size() == 1) {
            if (done.item)
                finishTop(std::move(done));
            return;
        }
        // The level below the root of the note that holds the links.
        const int level = int(frames.size()) - 1;
        TaskData* note = done.item->data;
        const Below& inner = done.below;
        if (inner.ownLinks)
            holdLinks(note, level, done.linkIds);
        const Extent extent{1 + inner.items, 1 + inner.depth};
        if (!inner.ownLinks && !inner.links)
            reading.forecast[done.slot] = {note, ForecastEntry::Done, extent};
        Below& below = frames.back().below;
        below.items += extent.items;
        below.depth = qMax(below.depth, extent.depth);
        below.links |= inner.ownLinks || inner.links;
    }

private:
    // An element being read: the item its children go below (none for one not read), its
    // note's forecast slot, what was read below it so far, and the ids its links name.
    struct Frame {
        explicit Frame(Task* item, size_t slot = 0) : item(item), slot(slot) {}
        Task* item;
        size_t slot;
        Below below;
        std::vector<QString> linkIds;
    };

    static bool isName(const char* name, qsizetype size, const char* wanted, qsizetype wantedSize)
    {
        return size == wantedSize && std::memcmp(name, wanted, size_t(size)) == 0;
    }

    void holdLinks(const TaskData* note, int level, std::vector<QString>& ids)
    {
        reading.withLinks.push_back({note, level, reading.linkIds.size(), ids.size()});
        for (QString& id : ids)
            reading.linkIds.push_back(std::move(id));
    }

    // The top element's links go below the root, after those of every note.
    void finishTop(Frame top)
    {
        reading.read = top.below;
        if (top.below.ownLinks)
            topLinks = std::move(top.linkIds);
    }

public:
    // Called once the document was read whole.
    void finish(Task* root)
    {
        if (reading.read.ownLinks)
            holdLinks(root->data, 0, topLinks);
    }

private:
    Reading& reading;
    std::vector<Frame> frames;
    std::vector<QString> topLinks;
    // Elements open below one that is not read.
    qint64 skipped = 0;
    bool topSeen = false;
};

// Every note read enters the table of ids, in the order of the file, so that with an id taken
// twice the later note has the entry. Kept apart from the walk over the elements, the table
// stays in the caches; each note and its id are asked for a few notes ahead.
void enterIds(Reading& reading)
{
    const std::vector<ForecastEntry>& notes = reading.forecast;
    itemsById.reserve(qsizetype(notes.size()));
    for (size_t i = 0; i < notes.size(); ++i) {
        if (i + 32 < notes.size())
            prefetch(notes[i + 32].note);
        if (i + 16 < notes.size())
            prefetch(notes[i + 16].note->id.constData());
        TaskData* note = notes[i].note;
        // An id already in the table leaves its size as it was: one look-up a note.
        const qsizetype known = itemsById.size();
        itemsById.insert(note->id, note);
        if (itemsById.size() == known)
            reading.duplicates.append(note->id);
    }
}

// The links of the file's elements, each below the note that has its element's id now (with an
// id taken twice, the later note); links to notes that the file does not hold are passed over.
void resolveLinks(Reading& reading)
{
    // Without an id taken twice, each element's own note is the one.
    const bool takenTwice = !reading.duplicates.isEmpty();
    for (const LinkHolder& holder : reading.withLinks) {
        const bool top = !holder.note->items.first()->parent;
        const TaskData* note = takenTwice && !top ? itemsById.value(holder.note->id) : holder.note;
        if (!note)
            continue;
        const int level = note == holder.note ? holder.level : -1;
        for (size_t i = holder.firstLink; i < holder.firstLink + holder.links; ++i)
            if (TaskData* target = itemsById.value(reading.linkIds[i]))
                reading.links.push_back({note, target, level});
    }
}

// Links are made once every note is in the tree, the innermost elements first, below every
// item of the note that holds them.
void readLinks(Reading& reading)
{
    for (const Link& link : reading.links) {
        const QList<Task*> places = link.holder->items;
        for (Task* q : places) {
            reading.items += subtreeItems(link.target->items.first());
            if (reading.items > maxTreeItems || reading.copying.hasExpired(maxCopyingMs)) {
                reading.tooLarge = true;
                return;
            }
            q->addChild(link.target, -1, reading.listener);
        }
    }
}

// The notes each note gets by links.
using LinkTargets = QHash<const TaskData*, QList<const TaskData*>>;

// A slot that an earlier read left behind leads to another note's entry, or past the end.
template <typename Entries>
auto forecastEntry(Entries& entries, const TaskData* note) -> decltype(&entries[0])
{
    const size_t slot = size_t(note->walkMark);
    return slot > 0 && slot <= entries.size() && entries[slot - 1].note == note ? &entries[slot - 1]
                                                                                : nullptr;
}

// What the links build when every target's subtree was read without links and every link
// goes below its element's own note, as in most files. No note that gets links then stands in
// a target's subtree or is a target, so each keeps its one item and each target the subtree it
// was read with: a link adds that subtree once, unless the note already has the target as a
// child. Worked out from the links alone; nothing when the file is not of that kind.
std::optional<Extent> simpleLinksExtent(const Reading& reading)
{
    Extent extent{1 + reading.read.items, 1 + reading.read.depth};
    QSet<std::pair<const TaskData*, const TaskData*>> made;
    made.reserve(qsizetype(reading.links.size()));
    for (const Link& link : reading.links) {
        const ForecastEntry* entry = forecastEntry(reading.forecast, link.target);
        if (link.level < 0 || !entry || entry->state != ForecastEntry::Done)
            return std::nullopt;
        if (link.target->items.first()->parent == link.holder->items.first())
            continue;
        const qsizetype before = made.size();
        made.insert({link.holder, link.target});
        if (made.size() == before)
            continue;
        extent.items = qMin(extent.items + entry->extent.items, 2 * maxTreeItems);
        extent.depth = qMax(extent.depth, 1 + link.level + entry->extent.depth);
    }
    return extent;
}

// What the links would build, worked out before anything is copied, so that a file of a few
// kilobytes asking for billions of items is refused at once: every item of a note ends with
// the same children, so a note's subtree is the note and the subtrees of its children, the
// notes under its first item and those its links name. A note below itself is passed over by
// the reader and counts for nothing here. Counts stop growing well past the bound; the walk keeps
// its own stack, since chains of links can go deeper than the call stack.
Extent forecast(TaskData* top, const LinkTargets& targets, std::vector<ForecastEntry>& entries)
{
    // Nothing is allocated for a note beyond its entry: a large tree is walked once per read.
    struct Frame {
        const TaskData* note;
        const QList<Task*>* children; // of the note's first item
        const QList<const TaskData*>* links;
        qsizetype next = 0;
        Extent extent;
        // The notes below so far, wanted only where links name notes that may repeat them.
        QSet<const TaskData*> seen;
    };
    auto entryOf = [&](const TaskData* note) { return forecastEntry(entries, note); };
    if (!entryOf(top)) {
        entries.push_back({top, ForecastEntry::Unknown, {}});
        top->walkMark = int(entries.size());
    }
    std::vector<Frame> stack;
    auto enter = [&](const TaskData* note) {
        const auto links = targets.constFind(note);
        stack.push_back({note,
                         &note->items.first()->children,
                         links == targets.cend() ? nullptr : &*links,
                         0,
                         {},
                         {}});
        entryOf(note)->state = ForecastEntry::Open;
    };
    auto add = [](Extent& to, const Extent& below) {
        to.items = qMin(to.items + below.items, 2 * maxTreeItems);
        to.depth = qMax(to.depth, below.depth + 1);
    };
    enter(top);
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const qsizetype childCount = frame.children->size();
        const qsizetype count = childCount + (frame.links ? frame.links->size() : 0);
        if (frame.next < count) {
            const qsizetype k = frame.next++;
            const TaskData* below = nullptr;
            if (k < childCount) {
                // The children of a note just read are notes of their own, each once.
                below = frame.children->at(k)->data;
                if (frame.links)
                    frame.seen.insert(below);
            } else {
                below = frame.links->at(k - childCount);
                if (frame.seen.contains(below))
                    continue;
                frame.seen.insert(below);
            }
            const ForecastEntry* entry = entryOf(below);
            if (!entry)
                continue; // not a note of this file
            if (entry->state == ForecastEntry::Unknown)
                enter(below);
            else if (entry->state == ForecastEntry::Done)
                add(frame.extent, entry->extent);
            continue;
        }
        const Frame done = std::move(stack.back());
        stack.pop_back();
        ForecastEntry* entry = entryOf(done.note);
        entry->state = ForecastEntry::Done;
        entry->extent = done.extent;
        if (!stack.empty())
            add(stack.back().extent, done.extent);
    }
    return entryOf(top)->extent;
}

// Whether the links of the file keep the tree within the bounds; a file without links holds
// what it holds and is not refused here.
bool linksStayWithinBounds(Reading& reading, const Task* root)
{
    if (reading.links.empty())
        return true;
    Extent extent;
    if (const std::optional<Extent> simple = simpleLinksExtent(reading)) {
        extent = *simple;
    } else {
        LinkTargets targets;
        for (const Link& link : reading.links)
            targets[link.holder].append(link.target);
        extent = forecast(root->data, targets, reading.forecast);
    }
    return extent.items - 1 <= maxTreeItems && extent.depth - 1 <= maxTreeDepth;
}

// A few messages name the ids taken twice; a file with thousands of them must not bring a box
// for each.
constexpr int maxDuplicateMessages = 3;

void reportDuplicates(Report& report, const QStringList& ids, const QString& path)
{
    const int shown = qMin(int(ids.size()), maxDuplicateMessages);
    for (int i = 0; i < shown; ++i)
        report.critical(TaskModel::tr("Error in XML"),
                        TaskModel::tr("duplicate ID:%1").arg(ids.at(i)));
    if (ids.size() <= shown)
        return;
    // Warnings rather than diagnostics: the box sends the user to them.
    for (int i = shown; i < ids.size(); ++i)
        qWarning().noquote() << "duplicate ID:" << ids.at(i);
    report.critical(TaskModel::tr("Error in XML"),
                    TaskModel::tr("%1 more duplicate IDs in %2 (listed in the debug output). Every "
                                  "note was read; a link to such an ID shows the last note that "
                                  "has it.")
                        .arg(QString::number(ids.size() - shown), path));
}

// A database file's bytes, read whole, with a NUL after them for the parser; or why they are
// not: why a file that is there could not be opened or read in readError, why the path is not
// a file to read at all in notAFile.
struct FreeBytes {
    void operator()(char* bytes) const { std::free(bytes); }
};

// Room for a file's bytes and a NUL. A large file's room is asked for in huge pages where the
// system has them: the read then fills a few hundred pages, not tens of thousands, each of which
// would otherwise cost a fault.
std::unique_ptr<char[], FreeBytes> roomFor(qint64 size)
{
    const size_t wanted = size_t(size) + 1;
#ifdef Q_OS_LINUX
    constexpr size_t hugePage = size_t(2) << 20;
    if (wanted >= 2 * hugePage) {
        const size_t rounded = (wanted + hugePage - 1) / hugePage * hugePage;
        if (void* room = std::aligned_alloc(hugePage, rounded)) {
            madvise(room, rounded, MADV_HUGEPAGE);
            return std::unique_ptr<char[], FreeBytes>(static_cast<char*>(room));
        }
    }
#endif
    auto* room = static_cast<char*>(std::malloc(wanted));
    if (!room)
        throw std::bad_alloc();
    return std::unique_ptr<char[], FreeBytes>(room);
}

struct FileBytes {
    std::unique_ptr<char[], FreeBytes> bytes;
    qint64 size = 0;
    XMLError error = XML_SUCCESS;
    QString readError;
    QString notAFile;
};

FileBytes loadDatabase(const QString& path)
{
    FileBytes loaded;
    // A pipe or a device would make the read wait, perhaps for ever.
    loaded.notAFile = notRegularFileReason(path);
    if (!loaded.notAFile.isEmpty()) {
        loaded.error = XML_ERROR_FILE_COULD_NOT_BE_OPENED;
        return loaded;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        if (const filewriter::Look look = filewriter::lookAt(path); !look.nothing)
            loaded.readError = TaskModel::tr("could not be opened: %1")
                                   .arg(look.reason.isEmpty() ? file.errorString() : look.reason);
        loaded.error = XML_ERROR_FILE_NOT_FOUND;
        return loaded;
    }
    const qint64 size = file.size();
    // Left uninitialised: the read fills it, and a large file is not written twice.
    loaded.bytes = roomFor(size);
    const filewriter::Got got = filewriter::readFully(file, loaded.bytes.get(), size);
    if (!got) {
        loaded.readError = TaskModel::tr("could not be read: %1").arg(got.reason);
        loaded.error = XML_ERROR_FILE_READ_ERROR;
        return loaded;
    }
    loaded.size = got.count;
    loaded.bytes[size_t(loaded.size)] = 0;
    // A file that shrank while it was read is not the file that was measured.
    if (got.count < size)
        loaded.error = XML_ERROR_FILE_READ_ERROR;
    return loaded;
}

} // namespace

TreeRead TaskModel::readXml(const QString& path, Report* report)
{
    // The caller shows the messages once the read is over: a box runs the event loop, and the
    // views must not look at a half-built tree.
    ReportOrLog told(report);
    // Off until the read has succeeded: nothing may save a half-read tree over the file.
    loaded = false;
    // Taken before the file is read: a change made meanwhile is then seen by the next watch.
    TreeRead read;
    read.stamp = stampOf(path);

    beginResetModel();
    announcer.resetting = true;
    rootTask->destroyChildrenUnheard();
    itemsById.clear();
    FileBytes file = loadDatabase(path);
    const QString& readError = file.readError;
    const QString& notAFile = file.notAFile;
    XMLError error = file.error;
    qint64 markerLine = 0;
    if (file.bytes && readError.isEmpty()) {
        markerLine = databasexml::conflictMarkerLine(file.bytes.get(), file.size);
        if (markerLine > 0)
            error = XML_ERROR_PARSING;
    }
    Reading reading{announcer, {}, 0, {}, false, {}, {}, {}, {}, {}};
    if (error == XML_SUCCESS) {
        // The top element names the root as it is read; a file refused leaves the name.
        const QString rootName = rootTask->data->name;
        TreeBuilder builder(rootTask, reading);
        char* const bytes = file.bytes.get();
        error = databasexml::parse(bytes, bytes + file.size, builder).verdict();
        // The texts are in the notes: the file's bytes are not wanted beside the links.
        file.bytes.reset();
        if (error == XML_SUCCESS) {
            builder.finish(rootTask);
            enterIds(reading);
            resolveLinks(reading);
            reading.tooLarge = !linksStayWithinBounds(reading, rootTask);
            reading.copying.start();
            if (!reading.tooLarge)
                readLinks(reading);
        }
        if (error != XML_SUCCESS || reading.tooLarge) {
            rootTask->destroyChildrenUnheard();
            itemsById.clear();
        }
        if (error != XML_SUCCESS)
            rootTask->data->name = rootName;
    }
    file.bytes.reset();
    announcer.resetting = false;
    endResetModel();

    if (markerLine > 0) {
        // Read as it stands, such a file would show one side's lines with the marker in a note,
        // and the next save would keep them for good.
        read.reason = tr("Line %1 of %2 starts with a merge conflict marker: a merge by lines "
                         "left both sides in the file, and nothing was loaded.\nMend the "
                         "conflict by looking for '<<<<<<< HEAD' in the XML, then reload.")
                          .arg(QString::number(markerLine), path);
    } else if (error != XML_SUCCESS) {
        // A disk that failed is told besides: the hint alone would send the user looking for
        // a conflict that is not there.
        read.reason = !notAFile.isEmpty()
                          ? tr("%1 %2; the database must be a file.").arg(path, notAFile)
                      : readError.isEmpty()
                          ? tr("Error tinyxml2::XMLError=%1\n Check merge conflict by looking  "
                               "'<<<<<<< HEAD' in xml")
                                .arg(QString::number(int(error)))
                          : tr("Error tinyxml2::XMLError=%1\n Check merge conflict by looking  "
                               "'<<<<<<< HEAD' in xml\n%2 %3")
                                .arg(QString::number(int(error)), path, readError);
    } else if (reading.tooLarge) {
        read.reason = tr("The links in %1 multiply beyond what can be shown: the tree would "
                         "hold more than %2 items or go more than %3 levels deep. Nothing was "
                         "loaded, and the file was left as it is.")
                          .arg(path, QString::number(maxTreeItems), QString::number(maxTreeDepth));
    }
    if (!read.reason.isEmpty()) {
        read.ok = false;
        told->critical(tr("Error in XML"), read.reason);
        return read;
    }
    reportDuplicates(*told, reading.duplicates, path);
    printedSize = read.stamp.size;
    loaded = true;
    emit saveChanged(false);
    return read;
}
