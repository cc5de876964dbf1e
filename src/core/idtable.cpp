/*
 * Keeps note ids unique by testing each candidate against both the table of notes and the counted
 * holds, lengthening it until neither has it.
 */
#include "idtable.h"

#include "task.h"

#include <utility>

QHash<QString, TaskData*> itemsById;

namespace
{

QHash<QString, int> heldIds;

bool taken(const QString& id)
{
    return itemsById.contains(id) || heldIds.contains(id);
}

} // namespace

void resetTaskGlobals()
{
    itemsById.clear();
    heldIds.clear();
}

void holdId(const QString& id)
{
    ++heldIds[id];
}

void releaseId(const QString& id)
{
    const auto it = heldIds.find(id);
    // An id held twice stays taken until its second release; releasing one that isn't held does
    // nothing.
    if (it != heldIds.end() && --it.value() <= 0)
        heldIds.erase(it);
}

QString idForTitle(QString title)
{
    title.remove('!').replace(' ', '_');
    return title;
}

QString uniqueId(QString text)
{
    QString id = idForTitle(std::move(text));
    while (taken(id))
        id += '!';
    return id;
}

void changeNoteId(const QString& oldId, const QString& newId)
{
    if (newId == oldId)
        return;
    TaskData* note = itemsById.take(oldId);
    if (!note)
        return;
    // The old id has already left the table, so changing "a!" to a taken "a" gives "a!" again,
    // unless that is held.
    note->id = taken(newId) ? uniqueId(newId) : newId;
    itemsById.insert(note->id, note);
    for (Task* item : note->items)
        item->refreshId();
}
