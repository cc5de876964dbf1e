#include "idtable.h"

#include "task.h"

QHash<QString, TaskData*> itemsById;

void resetTaskGlobals()
{
    itemsById.clear();
}

QString uniqueId(QString text)
{
    text.remove('!').replace(' ', '_');
    while (itemsById.contains(text))
        text += '!';
    return text;
}

void changeNoteId(const QString& oldId, const QString& newId)
{
    if (newId == oldId)
        return;
    TaskData* note = itemsById.take(oldId);
    if (!note)
        return;
    note->id = itemsById.contains(newId) ? uniqueId(newId) : newId;
    itemsById.insert(note->id, note);
    for (Task* item : note->items)
        item->refreshId();
}
