#include "prompt.h"
#include "settings.h"
#include "task.h"
#include "taskmodel.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <tinyxml2.h>

#include <cstdio>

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

void readTasks(const XMLElement* element, Task* parent)
{
    for (const XMLElement* e = element->FirstChildElement("task"); e;
         e = e->NextSiblingElement("task")) {
        const TaskData prototype = noteFromElement(e);
        if (itemsById.contains(prototype.id))
            prompt::critical("Error in XML", "duplicate ID:" + prototype.id);
        TaskData* note = parent->addNoteUnderAllItems(prototype);
        itemsById.insert(note->id, note);
        readTasks(e, note->items.last());
    }
}

void readLinks(const XMLElement* element, Task* parent)
{
    for (const XMLElement* e = element->FirstChildElement("task"); e;
         e = e->NextSiblingElement("task")) {
        if (const TaskData* note = itemsById.value(noteIdOf(e)))
            readLinks(e, note->items.first());
    }
    for (const XMLElement* e = element->FirstChildElement("link"); e;
         e = e->NextSiblingElement("link")) {
        // A link to a note that the file does not hold is passed over.
        TaskData* target = itemsById.value(attribute(e, "with"));
        if (!target)
            continue;
        const QList<Task*> places = parent->data->items;
        for (Task* q : places)
            q->addChild(target, -1);
    }
}

// tinyxml2 stops silently at a stray end tag on the top level and accepts several top-level
// elements; saving such a half-read tree would overwrite the file with less than it held.
// Finds whether the first element is followed by anything but white space, comments and
// processing instructions.
bool hasContentAfterRootElement(const QByteArray& bytes)
{
    const qsizetype n = bytes.size();
    int depth = 0;
    bool rootSeen = false;
    qsizetype i = 0;
    while (i < n) {
        const bool afterRoot = rootSeen && depth == 0;
        const char c = bytes.at(i);
        if (c != '<') {
            if (afterRoot && !QChar::isSpace(uchar(c)))
                return true;
            ++i;
            continue;
        }
        qsizetype end = -1;
        if (bytes.mid(i, 4) == "<!--") {
            end = bytes.indexOf("-->", i + 4);
            i = end < 0 ? n + 1 : end + 3;
        } else if (bytes.mid(i, 2) == "<?") {
            end = bytes.indexOf("?>", i + 2);
            i = end < 0 ? n + 1 : end + 2;
        } else if (afterRoot) {
            return true;
        } else if (bytes.mid(i, 9) == "<![CDATA[") {
            end = bytes.indexOf("]]>", i + 9);
            i = end < 0 ? n + 1 : end + 3;
        } else if (bytes.mid(i, 2) == "</") {
            end = bytes.indexOf('>', i);
            --depth;
            i = end < 0 ? n + 1 : end + 1;
        } else {
            // A start tag; attribute values may hold '>' and '/'.
            char quote = 0;
            end = i + 1;
            for (; end < n; ++end) {
                const char ch = bytes.at(end);
                if (quote) {
                    if (ch == quote)
                        quote = 0;
                } else if (ch == '"' || ch == '\'') {
                    quote = ch;
                } else if (ch == '>') {
                    break;
                }
            }
            if (end >= n)
                return true;
            if (bytes.at(end - 1) != '/')
                ++depth;
            rootSeen = true;
            i = end + 1;
        }
        if (i > n || depth < 0)
            return true;
    }
    return false;
}

// Accepts only a document whose top level holds one element, besides a declaration,
// comments and white space, and nothing after it.
bool isWholeDocument(const XMLDocument& doc, const QByteArray& bytes)
{
    int elements = 0;
    for (const XMLNode* node = doc.FirstChild(); node; node = node->NextSibling()) {
        if (node->ToElement())
            ++elements;
        else if (const XMLText* text = node->ToText()) {
            if (!QByteArray(text->Value()).trimmed().isEmpty())
                return false;
        } else if (!node->ToComment() && !node->ToDeclaration())
            return false;
    }
    return elements == 1 && !hasContentAfterRootElement(bytes);
}

FILE* openFile(const QString& path, const char* mode)
{
#ifdef Q_OS_WIN
    return _wfopen(reinterpret_cast<const wchar_t*>(path.utf16()),
                   reinterpret_cast<const wchar_t*>(QString::fromLatin1(mode).utf16()));
#else
    return std::fopen(path.toUtf8().constData(), mode);
#endif
}

XMLError loadDocument(XMLDocument& doc, const QString& path)
{
    FILE* file = openFile(path, "rb");
    if (!file)
        return XML_ERROR_FILE_NOT_FOUND;
    const XMLError error = doc.LoadFile(file);
    std::fclose(file);
    if (error != XML_SUCCESS)
        return error;
    QFile again(path);
    if (!again.open(QIODevice::ReadOnly) || !isWholeDocument(doc, again.readAll()))
        return XML_ERROR_PARSING;
    return XML_SUCCESS;
}

void writeItem(XMLDocument& doc, XMLElement* parent, const Task* item)
{
    const TaskData* note = item->data;
    if (note->items.first() != item) {
        XMLElement* link = doc.NewElement("link");
        link->SetAttribute("with", note->id.toUtf8().constData());
        parent->InsertEndChild(link);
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
    for (const Task* child : item->children)
        writeItem(doc, element, child);
}

} // namespace

bool TaskModel::readXml()
{
    XMLDocument doc(true, PRESERVE_WHITESPACE);
    const XMLError error = loadDocument(doc, settings.database);
    if (error != XML_SUCCESS) {
        prompt::critical("Error in XML",
                         "Error tinyxml2::XMLError=" + QString::number(int(error)) +
                             "\n Check merge conflict by looking  '<<<<<<< HEAD' in xml");
        loaded = false;
        return true;
    }
    const XMLElement* top = doc.FirstChildElement();
    if (top->FindAttribute("name"))
        rootTask->data->name = attribute(top, "name");
    readTasks(top, rootTask);
    readLinks(top, rootTask);
    settings.database_time = QFileInfo(settings.database).lastModified();
    settings.database_size = QFileInfo(settings.database).size();
    loaded = true;
    emit saveChanged(false);
    return false;
}

bool TaskModel::writeXml(const QString& path, QString* errorString)
{
    XMLDocument doc(true, PRESERVE_WHITESPACE);
    XMLElement* top = doc.NewElement("task");
    doc.InsertFirstChild(top);
    top->SetAttribute("name", rootTask->data->name.toUtf8().constData());
    for (const Task* child : rootTask->children)
        writeItem(doc, top, child);

    XMLPrinter printer(nullptr, false);
    doc.Print(&printer);
    const qint64 size = printer.CStrSize() - 1; // without the terminating zero

    // Through a temporary file: a failed or short write leaves the old file whole.
    QSaveFile file(path);
    QString reason;
    // Unbuffered, so that the count checked is what reached the file: a short write on a full
    // disk must not be committed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Unbuffered)) {
        reason = file.errorString();
    } else if (const qint64 written = file.write(printer.CStr(), size); written != size) {
        // A full disk is not always named by the error text.
        reason = QString("only %1 of %2 bytes could be written (%3); is the disk full?")
                     .arg(qMax(written, qint64(0)))
                     .arg(size)
                     .arg(file.errorString());
    } else if (!file.commit()) {
        reason = "could not put the new file in place: " + file.errorString();
    }
    if (!reason.isEmpty()) {
        file.cancelWriting();
        qWarning() << "could not write" << path << reason;
        if (errorString)
            *errorString = reason;
        return false;
    }
    return true;
}
