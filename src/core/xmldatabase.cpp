#include "filewriter.h"
#include "inputlimits.h"
#include "prompt.h"
#include "settings.h"
#include "task.h"
#include "taskmodel.h"
#include "xmldocument.h"

#include "busy.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <tinyxml2.h>

using namespace tinyxml2;

namespace
{

QString attribute(const XMLElement* element, const char* name)
{
    const XMLAttribute* a = element->FindAttribute(name);
    return a ? QString::fromUtf8(a->Value()) : QString();
}

QString noteIdOf(const XMLElement* element)
{
    const QString id = attribute(element, "id");
    return id.isEmpty() ? attribute(element, "name") : id;
}

TaskData noteFromElement(const XMLElement* element)
{
    TaskData note;
    note.name = attribute(element, "name");
    note.id = noteIdOf(element);
    note.text = attribute(element, "text");
    note.view = attribute(element, "view");
    if (const XMLAttribute* a = element->FindAttribute("time"))
        if (a->QueryDoubleValue(&note.time) != XML_SUCCESS)
            note.time = 0;
    if (const XMLAttribute* a = element->FindAttribute("cost"))
        if (a->QueryIntValue(&note.cost) != XML_SUCCESS)
            note.cost = 0;
    // A note written without flags gets the flags of a new note.
    if (element->FindAttribute("flags")) {
        bool ok = false;
        const int flags = attribute(element, "flags").toInt(&ok, 16);
        note.flags = ok ? quint8(flags & 0xff) : 0;
    }
    return note;
}

// The reader fills the tree during a reset of the model, so nothing is announced row by row;
// boxes wait until the reset is over, since a box runs the event loop and the views must not
// look at a half-built tree.
struct Reading {
    TreeListener& listener;
    QStringList duplicates;
    // Items made so far, and the time spent copying: a last guard, should the forecast below
    // ever fall short, that stops the read rather than filling the memory.
    qint64 items = 0;
    QElapsedTimer copying;
    bool tooLarge = false;
};

// Long enough for any tree within the bound even on a slow machine.
constexpr qint64 maxCopyingMs = 60'000;

void readTasks(const XMLElement* element, Task* parent, Reading& reading)
{
    for (const XMLElement* e = element->FirstChildElement("task"); e;
         e = e->NextSiblingElement("task")) {
        const TaskData prototype = noteFromElement(e);
        if (itemsById.contains(prototype.id))
            reading.duplicates.append(prototype.id);
        TaskData* note = parent->addNoteUnderAllItems(prototype, reading.listener);
        ++reading.items;
        readTasks(e, note->items.last(), reading);
    }
}

void readLinks(const XMLElement* element, Task* parent, Reading& reading)
{
    for (const XMLElement* e = element->FirstChildElement("task"); e && !reading.tooLarge;
         e = e->NextSiblingElement("task")) {
        if (const TaskData* note = itemsById.value(noteIdOf(e)))
            readLinks(e, note->items.first(), reading);
    }
    for (const XMLElement* e = element->FirstChildElement("link"); e && !reading.tooLarge;
         e = e->NextSiblingElement("link")) {
        // A link to a note that the file does not hold is passed over.
        TaskData* target = itemsById.value(attribute(e, "with"));
        if (!target)
            continue;
        const QList<Task*> places = parent->data->items;
        for (Task* q : places) {
            reading.items += subtreeItems(target->items.first());
            if (reading.items > maxTreeItems || reading.copying.hasExpired(maxCopyingMs)) {
                reading.tooLarge = true;
                return;
            }
            q->addChild(target, -1, reading.listener);
        }
    }
}

// The notes each note gets by links, gathered as readLinks will make them.
using LinkTargets = QHash<const TaskData*, QList<const TaskData*>>;

void gatherLinks(const XMLElement* element, const TaskData* note, LinkTargets& targets)
{
    for (const XMLElement* e = element->FirstChildElement("task"); e;
         e = e->NextSiblingElement("task")) {
        if (const TaskData* child = itemsById.value(noteIdOf(e)))
            gatherLinks(e, child, targets);
    }
    for (const XMLElement* e = element->FirstChildElement("link"); e;
         e = e->NextSiblingElement("link"))
        if (const TaskData* target = itemsById.value(attribute(e, "with")))
            targets[note].append(target);
}

struct Extent {
    qint64 items = 1;
    int depth = 1;
};

// What the links would build, worked out before anything is copied, so that a file of a few
// kilobytes asking for billions of items is refused at once: every item of a note ends with
// the same children, so a note's subtree is the note and the subtrees of its children, the
// notes under its first item and those its links name. A note below itself is passed over by
// the reader and counts for nothing here. Counts stop growing well past the bound; the walk keeps
// its own stack, since chains of links can go deeper than the call stack.
Extent forecast(const TaskData* top, const LinkTargets& targets)
{
    struct Frame {
        const TaskData* note;
        QList<const TaskData*> below;
        qsizetype next = 0;
        Extent extent;
    };
    QHash<const TaskData*, Extent> known;
    QSet<const TaskData*> open;
    QList<Frame> stack;
    auto enter = [&](const TaskData* note) {
        Frame frame{note, {}, 0, {}};
        QSet<const TaskData*> seen;
        for (const Task* c : note->items.first()->children)
            if (!seen.contains(c->data)) {
                seen.insert(c->data);
                frame.below.append(c->data);
            }
        for (const TaskData* t : targets.value(note))
            if (!seen.contains(t)) {
                seen.insert(t);
                frame.below.append(t);
            }
        open.insert(note);
        stack.append(std::move(frame));
    };
    auto add = [](Extent& to, const Extent& below) {
        to.items = qMin(to.items + below.items, 2 * maxTreeItems);
        to.depth = qMax(to.depth, below.depth + 1);
    };
    enter(top);
    while (!stack.isEmpty()) {
        Frame& frame = stack.last();
        if (frame.next < frame.below.size()) {
            const TaskData* child = frame.below.at(frame.next++);
            if (open.contains(child))
                continue;
            if (const auto it = known.constFind(child); it != known.cend())
                add(frame.extent, *it);
            else
                enter(child);
            continue;
        }
        const Frame done = stack.takeLast();
        open.remove(done.note);
        known.insert(done.note, done.extent);
        if (!stack.isEmpty())
            add(stack.last().extent, done.extent);
    }
    return known.value(top);
}

// Whether the links of the file keep the tree within the bounds; a file without links holds
// what it holds and is not refused here.
bool linksStayWithinBounds(const XMLElement* top, const TaskData* root)
{
    LinkTargets targets;
    gatherLinks(top, root, targets);
    if (targets.isEmpty())
        return true;
    const Extent extent = forecast(root, targets);
    return extent.items - 1 <= maxTreeItems && extent.depth - 1 <= maxTreeDepth;
}

// A few boxes say which ids are taken twice; a file with thousands of them must not bring a
// box for each.
constexpr int maxDuplicateBoxes = 3;

void reportDuplicates(const QStringList& ids)
{
    const int shown = qMin(int(ids.size()), maxDuplicateBoxes);
    for (int i = 0; i < shown; ++i)
        prompt::critical("Error in XML", "duplicate ID:" + ids.at(i));
    if (ids.size() <= shown)
        return;
    for (int i = shown; i < ids.size(); ++i)
        qDebug().noquote() << "duplicate ID:" << ids.at(i);
    prompt::critical("Error in XML",
                     QString("%1 more duplicate IDs in %2 (listed in the debug output). Every "
                             "note was read; a link to such an ID shows the last note that "
                             "has it.")
                         .arg(ids.size() - shown)
                         .arg(settings.database));
}

XMLError loadDocument(XMLDocument& doc, const QString& path)
{
    // A pipe or a device would make the read wait, perhaps for ever.
    if (!notRegularFileReason(path).isEmpty())
        return XML_ERROR_FILE_COULD_NOT_BE_OPENED;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return XML_ERROR_FILE_NOT_FOUND;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return XML_ERROR_FILE_READ_ERROR;
    file.close();
    return parseDatabase(doc, std::move(bytes));
}

// Each note is written in full once, as a "task" element, and as a "link" at every other
// place; the reader gives each clone the subtree of the full place again.
//
// The full place is the note's first item when the walk of the written tree (which does not
// go below links) reaches it, so that such files come out as they always have. Removals and
// moves can leave a first item below a link; the note is then written in full at the first
// place where the walk meets it. A note that stands only below links (clones that differ
// after moves) is written in full at the end of the element of the note whose link hides it,
// so that it comes back under every clone of that note rather than being lost.
using FullPlaces = QHash<const TaskData*, const Task*>;

bool isFirstFullPlace(const Task* item, const FullPlaces& moved)
{
    return moved.value(item->data, item->data->items.first()) == item;
}

void findPlaces(const Task* item, const FullPlaces& moved, QSet<const TaskData*>& written,
                FullPlaces& firstMet)
{
    for (const Task* child : item->children) {
        if (isFirstFullPlace(child, moved)) {
            written.insert(child->data);
            findPlaces(child, moved, written, firstMet);
        } else if (!firstMet.contains(child->data)) {
            firstMet.insert(child->data, child);
        }
    }
}

// Each round moves a note whose first item the walk missed to the first place where it met
// the note; that opens the subtree there to the walk, which may meet further such notes.
FullPlaces movedFullPlaces(const Task* root)
{
    FullPlaces moved;
    for (;;) {
        QSet<const TaskData*> written;
        FullPlaces firstMet;
        findPlaces(root, moved, written, firstMet);
        bool more = false;
        for (auto it = firstMet.cbegin(); it != firstMet.cend(); ++it)
            if (!written.contains(it.key())) {
                moved.insert(it.key(), it.value());
                more = true;
            }
        if (!more)
            return moved;
    }
}

class TreeWriter
{
public:
    TreeWriter(XMLDocument& doc, const Task* root) : doc(doc), moved(movedFullPlaces(root)) {}

    void write(XMLElement* parent, const Task* item, bool firstMeetingIsFull = false)
    {
        const TaskData* note = item->data;
        const bool full =
            !written.contains(note) && (firstMeetingIsFull || isFirstFullPlace(item, moved));
        if (!full) {
            XMLElement* link = doc.NewElement("link");
            link->SetAttribute("with", note->id.toUtf8().constData());
            parent->InsertEndChild(link);
            if (!item->children.isEmpty())
                links.append(item);
            return;
        }
        XMLElement* element = doc.NewElement("task");
        if (note->time != 0)
            element->SetAttribute("time", QString::number(note->time, 'g', 2).toUtf8().constData());
        element->SetAttribute("name", note->name.toUtf8().constData());
        if (!note->view.isEmpty())
            element->SetAttribute("view", note->view.toUtf8().constData());
        element->SetAttribute("id", note->id.toUtf8().constData());
        element->SetAttribute("flags", QString::number(note->flags, 16).toUtf8().constData());
        if (note->cost != 0)
            element->SetAttribute("cost", note->cost);
        if (!note->text.isEmpty())
            element->SetAttribute("text", note->text.toUtf8().constData());
        parent->InsertEndChild(element);
        written.insert(note);
        elements.insert(note, element);
        for (const Task* child : item->children)
            write(element, child, firstMeetingIsFull);
    }

    // Writes the notes that stand only below links; see above.
    void writeHiddenNotes()
    {
        for (int i = 0; i < links.size(); ++i) {
            const Task* link = links.at(i);
            for (const Task* child : link->children)
                writeHidden(elements.value(link->data), child);
        }
    }

private:
    void writeHidden(XMLElement* host, const Task* item)
    {
        if (!host)
            return;
        if (!written.contains(item->data)) {
            write(host, item, true);
            return;
        }
        for (const Task* child : item->children)
            writeHidden(elements.value(item->data), child);
    }

    XMLDocument& doc;
    const FullPlaces moved;
    QSet<const TaskData*> written;
    QHash<const TaskData*, XMLElement*> elements;
    QList<const Task*> links; // written as links, with items below them
};

} // namespace

bool TaskModel::readXml()
{
    const busy::Scope busy;
    // Off until the read has succeeded: nothing may save a half-read tree over the file.
    loaded = false;
    // Taken before the file is read: a change made meanwhile is then seen by the next watch.
    const QFileInfo before(settings.database);
    const QDateTime time = before.lastModified();
    const qint64 size = before.size();

    beginResetModel();
    announcer.resetting = true;
    rootTask->destroyChildrenUnheard();
    itemsById.clear();
    XMLDocument doc(true, PRESERVE_WHITESPACE);
    const XMLError error = loadDocument(doc, settings.database);
    Reading reading{announcer, {}, 0, {}, false};
    if (error == XML_SUCCESS) {
        const XMLElement* top = doc.FirstChildElement();
        if (top->FindAttribute("name"))
            rootTask->data->name = attribute(top, "name");
        readTasks(top, rootTask, reading);
        reading.tooLarge = !linksStayWithinBounds(top, rootTask->data);
        reading.copying.start();
        if (!reading.tooLarge)
            readLinks(top, rootTask, reading);
        if (reading.tooLarge) {
            rootTask->destroyChildrenUnheard();
            itemsById.clear();
        }
    }
    doc.Clear();
    announcer.resetting = false;
    endResetModel();

    if (error != XML_SUCCESS) {
        const QString reason = notRegularFileReason(settings.database);
        prompt::critical("Error in XML",
                         reason.isEmpty()
                             ? "Error tinyxml2::XMLError=" + QString::number(int(error)) +
                                   "\n Check merge conflict by looking  '<<<<<<< HEAD' in xml"
                             : settings.database + " " + reason + "; the database must be a file.");
        return true;
    }
    if (reading.tooLarge) {
        prompt::critical("Error in XML",
                         QString("The links in %1 multiply beyond what can be shown: the tree "
                                 "would hold more than %2 items or go more than %3 levels deep. "
                                 "Nothing was loaded, and the file was left as it is.")
                             .arg(settings.database)
                             .arg(maxTreeItems)
                             .arg(maxTreeDepth));
        return true;
    }
    reportDuplicates(reading.duplicates);
    settings.database_time = time;
    settings.database_size = size;
    loaded = true;
    emit saveChanged(false);
    return false;
}

QByteArray TaskModel::toXml() const
{
    XMLDocument doc(true, PRESERVE_WHITESPACE);
    XMLElement* top = doc.NewElement("task");
    doc.InsertFirstChild(top);
    top->SetAttribute("name", rootTask->data->name.toUtf8().constData());
    TreeWriter writer(doc, rootTask);
    for (const Task* child : rootTask->children)
        writer.write(top, child);
    writer.writeHiddenNotes();

    XMLPrinter printer(nullptr, false);
    doc.Print(&printer);
    return QByteArray(printer.CStr(), printer.CStrSize() - 1); // without the terminating zero
}

bool TaskModel::writeXml(const QString& path, QString* errorString)
{
    const filewriter::Result result =
        filewriter::replaceFile(path, filewriter::textFileBytes(toXml()));
    if (!result) {
        qWarning() << "could not write" << path << result.reason;
        if (errorString)
            *errorString = result.reason;
    }
    return result.ok;
}
