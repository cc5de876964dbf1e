#pragma once

#include "task.h"

// Builds small trees for tests: notes are entered in the table like the reader does.
inline TaskData* addNote(Task* parent, const QString& name, const QString& text = {},
                         quint8 flags = TaskData::DefaultFlags)
{
    TaskData prototype;
    prototype.name = name;
    prototype.text = text;
    prototype.flags = flags;
    prototype.id = uniqueId(name);
    TaskData* note = parent->addNoteUnderAllItems(prototype);
    itemsById.insert(note->id, note);
    return note;
}

inline Task* firstItem(const QString& id)
{
    return itemsById.value(id)->items.first();
}

// Titles of the subtree, one line per item, indented by depth: shows the shape at a glance.
inline QString outline(const Task* item, int depth = 0)
{
    QString text;
    for (const Task* child : item->children) {
        text += QString(depth * 2, ' ') + child->data->name + "\n";
        text += outline(child, depth + 1);
    }
    return text;
}
