#include "filewriter.h"
#include "prompt.h"
#include "settings.h"
#include "task.h"
#include "taskmodel.h"
#include "xmldocument.h"

#include "busy.h"

#include <QDebug>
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
};

void readTasks(const XMLElement* element, Task* parent, Reading& reading)
{
    for (const XMLElement* e = element->FirstChildElement("task"); e;
         e = e->NextSiblingElement("task")) {
        const TaskData prototype = noteFromElement(e);
        if (itemsById.contains(prototype.id))
            reading.duplicates.append(prototype.id);
        TaskData* note = parent->addNoteUnderAllItems(prototype, reading.listener);
        readTasks(e, note->items.last(), reading);
    }
}

void readLinks(const XMLElement* element, Task* parent, Reading& reading)
{
    for (const XMLElement* e = element->FirstChildElement("task"); e;
         e = e->NextSiblingElement("task")) {
        if (const TaskData* note = itemsById.value(noteIdOf(e)))
            readLinks(e, note->items.first(), reading);
    }
    for (const XMLElement* e = element->FirstChildElement("link"); e;
         e = e->NextSiblingElement("link")) {
        // A link to a note that the file does not hold is passed over.
        TaskData* target = itemsById.value(attribute(e, "with"));
        if (!target)
            continue;
        const QList<Task*> places = parent->data->items;
        for (Task* q : places)
            q->addChild(target, -1, reading.listener);
    }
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
    Reading reading{announcer, {}};
    if (error == XML_SUCCESS) {
        const XMLElement* top = doc.FirstChildElement();
        if (top->FindAttribute("name"))
            rootTask->data->name = attribute(top, "name");
        readTasks(top, rootTask, reading);
        readLinks(top, rootTask, reading);
    }
    doc.Clear();
    announcer.resetting = false;
    endResetModel();

    if (error != XML_SUCCESS) {
        prompt::critical("Error in XML",
                         "Error tinyxml2::XMLError=" + QString::number(int(error)) +
                             "\n Check merge conflict by looking  '<<<<<<< HEAD' in xml");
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
