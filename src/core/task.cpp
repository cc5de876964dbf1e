#include "task.h"

#include "imagefolders.h"
#include "prompt.h"
#include "settings.h"
#include "textmatch.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

QHash<QString, TaskData*> itemsById;
bool removingFlag = false;

namespace
{
// Notes that lost their last item during a removal; their folders are looked at once the
// removal is over, so that no question is asked while the tree is half changed.
QStringList removedNoteIds;

// Search rounds: every search has a number of its own, and the text and number of the last
// one are kept to narrow the next one down.
quint32 searchRounds = 0;
quint32 lastSearchRound = 0;
QString lastSearchText;
const Task* lastSearchRoot = nullptr;
// Counts the changes of the tree and of titles and texts; a search that extends the last one
// on an unchanged tree need not look below the items that the last one hid.
quint64 treeChanges = 0;
quint64 treeChangesAtLastSearch = 0;
} // namespace

void resetTaskGlobals()
{
    itemsById.clear();
    removingFlag = false;
    removedNoteIds.clear();
    lastSearchRound = 0;
    lastSearchText.clear();
    lastSearchRoot = nullptr;
}

void TaskData::setName(const QString& value)
{
    name = value;
    searchRound = 0;
    ++treeChanges;
}

void TaskData::setText(const QString& value)
{
    text = value;
    searchRound = 0;
    ++treeChanges;
}

void TaskData::setTime(double value)
{
    time = value;
    for (Task* item : items)
        item->forgetPlannedSums();
}

void TaskData::setPlannedFlag(Flag flag, bool on)
{
    setFlag(flag, on);
    for (Task* item : items)
        item->forgetPlannedSums();
}

QString folderName(QString text)
{
    return text.replace(' ', '_').remove('*').remove('#');
}

namespace
{

// A note id comes from the database file, so its folder name must not lead out of img_dir.
void removeImageFolder(const QString& noteId)
{
    const QString path = imageFolderPath(folderName(noteId));
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return;

    QDir folder(path);
    const int entries = int(folder.count()) - 2; // "." and ".." are counted too
    if (entries <= 0) {
        QDir().rmdir(path);
        return;
    }
    const QString question = "Folder " + path + " is not empty and contains " +
                             QString::number(entries) + " files! .Delete folder ? ";
    if (prompt::askYesNo(prompt::Icon::Warning, QString(), question, true))
        folder.removeRecursively();
}

void removeFoldersOfRemovedNotes()
{
    while (!removedNoteIds.isEmpty()) {
        const QString id = removedNoteIds.takeFirst();
        // A note of the same id may have come into the tree meanwhile; the folder is its own.
        if (!itemsById.contains(id))
            removeImageFolder(id);
    }
}

// Moves can place an item of a note below another item of the same note; such an item dies
// with its ancestor and must not be destroyed a second time.
QList<Task*> outermost(const QList<Task*>& items)
{
    const QSet<const Task*> set(items.begin(), items.end());
    QList<Task*> result;
    for (Task* item : items) {
        bool inside = false;
        for (const Task* up = item->parent; up && !inside; up = up->parent)
            inside = set.contains(up);
        if (!inside)
            result.append(item);
    }
    return result;
}

} // namespace

Task::Task(const QString& title, double time, int cost) : data(new TaskData)
{
    data->name = title;
    data->time = time;
    data->cost = cost;
    data->id = uniqueId(title);
    data->items.append(this);
}

Task::Task(Task* parent, TaskData* note)
    : parent(parent), data(note), id(note->id + "#" + QString::number(note->items.size()))
{
    note->items.append(this);
}

Task::~Task()
{
    destroyChildrenUnheard();
    data->items.removeOne(this);
    if (parent) {
        parent->forgetPlannedSums();
        parent->children.removeOne(this);
        parent = nullptr;
    }
    if (data->items.isEmpty()) {
        if (removingFlag)
            removedNoteIds.append(data->id);
        // With duplicate ids in a file the table may hold another note under this id.
        if (itemsById.value(data->id) == data)
            itemsById.remove(data->id);
        delete data;
    }
}

Task* Task::child(int row) const
{
    return row >= 0 && row < children.size() ? children.at(row) : nullptr;
}

int Task::row() const
{
    if (!parent)
        return 0;
    const QList<Task*>& siblings = parent->children;
    if (rowHint < siblings.size() && siblings.at(rowHint) == this)
        return rowHint;
    // The siblings changed since: all of them are numbered at once, so that asking the row of
    // each one after a change costs one pass rather than one search each.
    for (int i = 0; i < siblings.size(); ++i)
        siblings.at(i)->rowHint = i;
    return rowHint < siblings.size() && siblings.at(rowHint) == this ? rowHint : -1;
}

void Task::forgetPlannedSums()
{
    ++treeChanges;
    for (Task* t = this; t; t = t->parent)
        t->plannedKnown = false;
}

bool Task::refusesChild(const TaskData* note) const
{
    for (const Task* c : children)
        if (c->data == note)
            return true;
    QSet<const TaskData*> above;
    for (const Task* t = this; t; t = t->parent)
        above.insert(t->data);
    if (above.contains(note))
        return true;
    if (note->items.isEmpty())
        return false;
    QList<const Task*> pending(note->items.first()->children.begin(),
                               note->items.first()->children.end());
    while (!pending.isEmpty()) {
        const Task* t = pending.takeLast();
        if (above.contains(t->data))
            return true;
        for (const Task* c : t->children)
            pending.append(c);
    }
    return false;
}

Task* Task::addChildUnheard(TaskData* note, int row)
{
    auto* item = new Task(this, note);
    if (row < 0 || row > children.size())
        children.append(item);
    else
        children.insert(row, item);
    forgetPlannedSums();
    const Task* first = note->items.first();
    if (first != item)
        for (int i = 0; i < first->children.size(); ++i) {
            TaskData* below = first->children.at(i)->data;
            if (!item->refusesChild(below))
                item->addChildUnheard(below, -1);
        }
    return item;
}

Task* Task::addChild(TaskData* note, int row, TreeListener& listener)
{
    if (!note || refusesChild(note))
        return nullptr;
    const int at = row < 0 || row > children.size() ? int(children.size()) : row;
    listener.beginInsert(this, at, at);
    Task* item = addChildUnheard(note, at);
    listener.endInsert();
    return item;
}

TaskData* Task::addNoteUnderAllItems(const TaskData& prototype, TreeListener& listener, int row)
{
    auto* note = new TaskData(prototype);
    note->items.clear();
    note->searchRound = 0;
    // With duplicate ids in a file the later note takes the entry; the earlier stays in the tree.
    itemsById.insert(note->id, note);
    const QList<Task*> places = data->items;
    for (Task* p : places) {
        const int at = row < 0 || row > p->children.size() ? int(p->children.size()) : row;
        listener.beginInsert(p, at, at);
        p->children.insert(at, new Task(p, note));
        p->forgetPlannedSums();
        listener.endInsert();
    }
    return note;
}

Task* Task::addLinkUnderAllItems(Task* source, TreeListener& listener)
{
    Task* result = nullptr;
    const QList<Task*> places = data->items;
    for (Task* p : places) {
        if (p->children.contains(source))
            continue;
        result = p->addChild(source->data, -1, listener);
    }
    return result;
}

bool Task::moveChild(int row, Task* destination, int position, TreeListener& listener)
{
    Task* item = child(row);
    if (!item || !destination)
        return false;
    for (const Task* up = destination; up; up = up->parent)
        if (up == item)
            return false;
    const int count = int(destination->children.size()) - (destination == this ? 1 : 0);
    const int at = qBound(0, position, count);
    if (destination == this && at == row)
        return false;
    // Qt counts the destination before the item leaves its place.
    const int destinationRow = destination == this && at > row ? at + 1 : at;
    if (!listener.beginMove(this, row, destination, destinationRow))
        return false;
    children.removeAt(row);
    destination->children.insert(at, item);
    item->parent = destination;
    forgetPlannedSums();
    destination->forgetPlannedSums();
    // A shown row keeps the path to it open, as a search leaves it; otherwise the proxy
    // would map the row below a parent it hides.
    if (item->visible)
        for (Task* up = destination; up && !up->visible; up = up->parent)
            up->visible = true;
    listener.endMove();
    return true;
}

QList<Task*> Task::itemsRemovedWith(int row) const
{
    Task* c = child(row);
    if (!c)
        return {};
    if (data->items.size() > 1)
        return c->data->items;
    return {c};
}

bool Task::removeChildAt(int row, TreeListener& listener)
{
    if (!child(row))
        return false;
    if (data->items.size() > 1)
        prompt::information("Info1", "The note is removed from every place where its parent "
                                     "stands, so that all of them stay alike.");
    // Listed only after the box: nothing may hold on to items while it is open.
    const QList<Task*> doomed = itemsRemovedWith(row);
    if (doomed.isEmpty())
        return false;
    destroyItems(doomed, listener);
    return true;
}

bool Task::removeChildren(int row, int count, TreeListener& listener)
{
    if (count <= 0 || row < 0 || row + count > children.size())
        return false;
    if (data->items.size() > 1) {
        for (int i = 0; i < count; ++i)
            removeChildAt(row, listener);
        return true;
    }
    listener.beginRemove(this, row, row + count - 1);
    forgetPlannedSums();
    for (int i = row + count - 1; i >= row; --i) {
        Task* item = children.takeAt(i);
        item->parent = nullptr;
        delete item;
    }
    listener.endRemove();
    removeFoldersOfRemovedNotes();
    return true;
}

void Task::destroyItems(const QList<Task*>& items, TreeListener& listener)
{
    const QList<Task*> doomed = outermost(items);
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        Task* item = *it;
        if (Task* parent = item->parent) {
            const int row = item->row();
            listener.beginRemove(parent, row, row);
            parent->forgetPlannedSums();
            parent->children.removeAt(row);
            item->parent = nullptr;
            delete item;
            listener.endRemove();
        } else {
            delete item;
        }
    }
    removeFoldersOfRemovedNotes();
}

void Task::destroyChildrenUnheard()
{
    if (!children.isEmpty())
        forgetPlannedSums();
    while (!children.isEmpty()) {
        Task* last = children.takeLast();
        last->parent = nullptr;
        delete last;
    }
}

void Task::refreshId()
{
    if (id.isEmpty())
        id = data->id + "#" + QString::number(data->items.size());
    else
        id = data->id + id.mid(id.indexOf('#'));
}

bool Task::anyChanged() const
{
    if (data->changed)
        return true;
    for (const Task* c : children)
        if (c->anyChanged())
            return true;
    return false;
}

void Task::clearChanged()
{
    data->changed = false;
    for (Task* c : children)
        c->clearChanged();
}

namespace
{

struct SearchRound {
    const CaseFoldedMatcher& matcher;
    bool titleOnly;
    quint32 number;
    // The round whose misses stay misses, or 0.
    quint32 narrowed;
    // Whatever that round hid stays hidden, subtrees included.
    bool hiddenStayHidden;
};

// A note is looked at once per round, however many items it has.
bool searchBelow(Task* item, const SearchRound& round)
{
    if (round.hiddenStayHidden && !item->visible)
        return false;
    item->visible = false;
    for (Task* c : item->children)
        item->visible |= searchBelow(c, round);
    TaskData* note = item->data;
    if (note->searchRound != round.number) {
        const bool stillMissed =
            round.narrowed != 0 && note->searchRound == round.narrowed && !note->searchHit;
        if (!stillMissed)
            note->searchHit = round.matcher.foundIn(note->name) ||
                              (!round.titleOnly && round.matcher.foundIn(note->text));
        note->searchRound = round.number;
    }
    if (note->searchHit)
        item->visible = true;
    return item->visible;
}

} // namespace

// A text with "#" is looked for, without the "#", in the titles alone. A note that did not
// hold the last text searched cannot hold one that extends it, so such a search looks only
// at the notes that matched, changed or came into the tree since.
bool Task::search(const QString& text)
{
    const bool titleOnly = text.contains('#');
    const CaseFoldedMatcher matcher(titleOnly ? QString(text).remove('#') : text);
    const bool narrows = lastSearchRound != 0 && text.startsWith(lastSearchText);
    const bool unchanged =
        narrows && lastSearchRoot == this && treeChanges == treeChangesAtLastSearch;
    if (++searchRounds == 0)
        ++searchRounds;
    searchBelow(this, {matcher, titleOnly, searchRounds, narrows ? lastSearchRound : 0, unchanged});
    lastSearchRound = searchRounds;
    lastSearchText = text;
    lastSearchRoot = this;
    treeChangesAtLastSearch = treeChanges;
    return visible;
}

bool Task::clearSearch()
{
    lastSearchRound = 0;
    lastSearchText.clear();
    lastSearchRoot = nullptr;
    visible = true;
    for (Task* c : children)
        c->clearSearch();
    return true;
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
