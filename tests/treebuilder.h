#pragma once

#include "task.h"
#include "treelistener.h"

#include <QAbstractItemModel>

// Builds small trees for tests: notes are entered in the table like the reader does.
inline TaskData* addNote(Task* parent, const QString& name, const QString& text = {},
                         quint8 flags = TaskData::DefaultFlags)
{
    TaskData prototype;
    prototype.name = name;
    prototype.text = text;
    prototype.flags = flags;
    prototype.id = uniqueId(name);
    return parent->addNoteUnderAllItems(prototype, unheard());
}

inline Task* firstItem(const QString& id)
{
    return itemsById.value(id)->items.first();
}

// Titles of the subtree, one line per item, indented by depth: shows the shape at a glance.
// With onlyVisible, the items the last search hid are left out with their subtrees.
inline QString outline(const Task* item, bool onlyVisible = false, int depth = 0)
{
    QString text;
    for (const Task* child : item->children) {
        if (onlyVisible && !child->visible)
            continue;
        text += QString(depth * 2, ' ') + child->data->name + "\n";
        text += outline(child, onlyVisible, depth + 1);
    }
    return text;
}

// Row paths from the top level, e.g. {1, 0} is the first child of the second top-level item.
inline QModelIndex indexAt(const QAbstractItemModel& model, std::initializer_list<int> rows)
{
    QModelIndex index;
    for (int row : rows)
        index = model.index(row, 0, index);
    return index;
}
