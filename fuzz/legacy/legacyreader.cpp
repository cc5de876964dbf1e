// The database reader as it was before the streaming parser: tinyxml2's document, then the
// tree built from it. Kept for the fuzz target that requires both readers to agree.

#include "filewriter.h"
#include "inputlimits.h"
#include "legacydocument.h"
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

#include <optional>
#include <vector>

#include <tinyxml2.h>

using namespace tinyxml2;

namespace
{

QString attribute(const XMLElement* element, const char* name)
{
    const XMLAttribute* a = element->FindAttribute(name);
    return a ? QString::fromUtf8(a->Value()) : QString();
}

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

// One pass over the attributes; the first of a name counts, as FindAttribute finds it.
TaskData noteFromElement(const XMLElement* element)
{
    TaskData note;
    const XMLAttribute *name = nullptr, *id = nullptr, *text = nullptr, *view = nullptr,
                       *time = nullptr, *cost = nullptr, *flags = nullptr;
    for (const XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
        const char* n = a->Name();
        const XMLAttribute** slot = nullptr;
        switch (n[0]) {
        case 'n':
            slot = qstrcmp(n, "name") == 0 ? &name : nullptr;
            break;
        case 'i':
            slot = qstrcmp(n, "id") == 0 ? &id : nullptr;
            break;
        case 't':
            slot = qstrcmp(n, "text") == 0 ? &text : qstrcmp(n, "time") == 0 ? &time : nullptr;
            break;
        case 'v':
            slot = qstrcmp(n, "view") == 0 ? &view : nullptr;
            break;
        case 'c':
            slot = qstrcmp(n, "cost") == 0 ? &cost : nullptr;
            break;
        case 'f':
            slot = qstrcmp(n, "flags") == 0 ? &flags : nullptr;
            break;
        default:
            break;
        }
        if (slot && !*slot)
            *slot = a;
    }
    if (name)
        note.name = QString::fromUtf8(name->Value());
    if (id)
        note.id = QString::fromUtf8(id->Value());
    if (note.id.isEmpty())
        note.id = note.name;
    if (text)
        note.text = QString::fromUtf8(text->Value());
    if (view)
        note.view = QString::fromUtf8(view->Value());
    if (time && time->QueryDoubleValue(&note.time) != XML_SUCCESS)
        note.time = 0;
    if (cost && cost->QueryIntValue(&note.cost) != XML_SUCCESS)
        note.cost = 0;
    // A note written without flags gets the flags of a new note.
    if (flags)
        note.flags = flagsFrom(flags->Value());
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

// An element with links, its own note and that note's level below the root.
struct LinkHolder {
    const XMLElement* element;
    const TaskData* note;
    int level;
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
    // The links of those elements in that order, for the notes that hold them now.
    std::vector<Link> links;
    // What the notes of the file make below the root, before any link.
    Below read;
    // Every note read, in the order of the file; each finds its entry through its walkMark.
    std::vector<ForecastEntry> forecast;
};

// Whether the element has the name; the reader asks this of every element, so it compares the
// characters itself rather than through the library's general string comparison.
bool hasName(const XMLElement* element, const char* name)
{
    const char* n = element->Name();
    while (*name)
        if (*n++ != *name++)
            return false;
    return *n == 0;
}

// Long enough for any tree within the bound even on a slow machine.
constexpr qint64 maxCopyingMs = 60'000;

// Reads the notes below the element, which stand at the level given.
Below readTasks(const XMLElement* element, Task* parent, int level, Reading& reading)
{
    Below below;
    // One walk over the children finds both the notes and the links.
    for (const XMLElement* e = element->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (hasName(e, "link")) {
            below.ownLinks = true;
            continue;
        }
        if (!hasName(e, "task"))
            continue;
        TaskData* note = parent->addNoteOutsideTable(noteFromElement(e), reading.listener);
        ++reading.items;
        const size_t slot = reading.forecast.size();
        reading.forecast.push_back({note, ForecastEntry::Unknown, {}});
        note->walkMark = int(slot + 1);
        const Below inner = readTasks(e, note->items.last(), level + 1, reading);
        if (inner.ownLinks)
            reading.withLinks.push_back({e, note, level});
        const Extent extent{1 + inner.items, 1 + inner.depth};
        if (!inner.ownLinks && !inner.links)
            reading.forecast[slot] = {note, ForecastEntry::Done, extent};
        below.items += extent.items;
        below.depth = qMax(below.depth, extent.depth);
        below.links |= inner.ownLinks || inner.links;
    }
    return below;
}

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
        for (const XMLElement* e = holder.element->FirstChildElement(); e;
             e = e->NextSiblingElement())
            if (hasName(e, "link"))
                if (TaskData* target = itemsById.value(attribute(e, "with")))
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

// Why a file that is there could not be opened or read is given in readError; why the path is
// not a file to read at all, in notAFile; the line that starts with a merge conflict marker,
// when that is why the file was refused, in markerLine.
XMLError loadDocument(XMLDocument& doc, const QString& path, QString& readError, QString& notAFile,
                      qint64& markerLine)
{
    // A pipe or a device would make the read wait, perhaps for ever.
    notAFile = notRegularFileReason(path);
    if (!notAFile.isEmpty())
        return XML_ERROR_FILE_COULD_NOT_BE_OPENED;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        if (const filewriter::Look look = filewriter::lookAt(path); !look.nothing)
            readError = TaskModel::tr("could not be opened: %1")
                            .arg(look.reason.isEmpty() ? file.errorString() : look.reason);
        return XML_ERROR_FILE_NOT_FOUND;
    }
    QString reason;
    const XMLError error = parseDatabase(doc, file, &reason, &markerLine);
    if (!reason.isEmpty())
        readError = TaskModel::tr("could not be read: %1").arg(reason);
    return error;
}

} // namespace

TreeRead legacyReadXml(TaskModel& model, const QString& path, Report* report)
{
    // The caller shows the messages once the read is over: a box runs the event loop, and the
    // views must not look at a half-built tree.
    ReportOrLog told(report);
    // Off until the read has succeeded: nothing may save a half-read tree over the file.
    model.loaded = false;
    // Taken before the file is read: a change made meanwhile is then seen by the next watch.
    TreeRead read;
    read.stamp = stampOf(path);

    model.beginResetModel();
    model.announcer.resetting = true;
    model.rootTask->destroyChildrenUnheard();
    itemsById.clear();
    XMLDocument doc(true, PRESERVE_WHITESPACE);
    QString readError;
    QString notAFile;
    qint64 markerLine = 0;
    const XMLError error = loadDocument(doc, path, readError, notAFile, markerLine);
    Reading reading{model.announcer, {}, 0, {}, false, {}, {}, {}, {}};
    if (error == XML_SUCCESS) {
        const XMLElement* top = doc.FirstChildElement();
        if (top->FindAttribute("name"))
            model.rootTask->data->name = attribute(top, "name");
        reading.read = readTasks(top, model.rootTask, 1, reading);
        enterIds(reading);
        if (reading.read.ownLinks)
            reading.withLinks.push_back({top, model.rootTask->data, 0});
        resolveLinks(reading);
        reading.tooLarge = !linksStayWithinBounds(reading, model.rootTask);
        reading.copying.start();
        if (!reading.tooLarge)
            readLinks(reading);
        if (reading.tooLarge) {
            model.rootTask->destroyChildrenUnheard();
            itemsById.clear();
        }
    }
    doc.Clear();
    model.announcer.resetting = false;
    model.endResetModel();

    if (markerLine > 0) {
        // Read as it stands, such a file would show one side's lines with the marker in a note,
        // and the next save would keep them for good.
        read.reason =
            TaskModel::tr("Line %1 of %2 starts with a merge conflict marker: a merge by lines "
                          "left both sides in the file, and nothing was loaded.\nMend the "
                          "conflict by looking for '<<<<<<< HEAD' in the XML, then reload.")
                .arg(QString::number(markerLine), path);
    } else if (error != XML_SUCCESS) {
        // A disk that failed is told besides: the hint alone would send the user looking for
        // a conflict that is not there.
        read.reason =
            !notAFile.isEmpty()
                ? TaskModel::tr("%1 %2; the database must be a file.").arg(path, notAFile)
            : readError.isEmpty()
                ? TaskModel::tr("Error tinyxml2::XMLError=%1\n Check merge conflict by looking  "
                                "'<<<<<<< HEAD' in xml")
                      .arg(QString::number(int(error)))
                : TaskModel::tr("Error tinyxml2::XMLError=%1\n Check merge conflict by looking  "
                                "'<<<<<<< HEAD' in xml\n%2 %3")
                      .arg(QString::number(int(error)), path, readError);
    } else if (reading.tooLarge) {
        read.reason =
            TaskModel::tr("The links in %1 multiply beyond what can be shown: the tree would "
                          "hold more than %2 items or go more than %3 levels deep. Nothing was "
                          "loaded, and the file was left as it is.")
                .arg(path, QString::number(maxTreeItems), QString::number(maxTreeDepth));
    }
    if (!read.reason.isEmpty()) {
        read.ok = false;
        told->critical(TaskModel::tr("Error in XML"), read.reason);
        return read;
    }
    reportDuplicates(*told, reading.duplicates, path);
    model.printedSize = read.stamp.size;
    model.loaded = true;
    emit model.saveChanged(false);
    return read;
}
