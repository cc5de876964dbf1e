#include "taskmodel.h"

#include "idtable.h"
#include "inputlimits.h"
#include "report.h"
#include "task.h"
#include "timesums.h"
#include "treejournal.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QLocale>
#include <QMimeData>
#include <QPalette>
#include <QSet>

#include <vector>

TaskModel::TaskModel(Task* root, QObject* parent) : QAbstractItemModel(parent), rootTask(root) {}

TaskModel::~TaskModel() = default;

Task* TaskModel::taskFromIndex(const QModelIndex& index) const
{
    if (index.isValid() && index.model() == this && index.internalPointer())
        return static_cast<Task*>(index.internalPointer());
    return rootTask;
}

QModelIndex TaskModel::indexOfTask(const Task* task) const
{
    if (!task || task == rootTask || !task->parent)
        return {};
    return createIndex(task->row(), 0, const_cast<Task*>(task));
}

QModelIndex TaskModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return {};
    Task* child = taskFromIndex(parent)->child(row);
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex TaskModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    return indexOfTask(taskFromIndex(index)->parent);
}

// Only column 0 has children: Qt's views and the model contract expect no second copy of a
// subtree under the other columns.
int TaskModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    return taskFromIndex(parent)->childCount();
}

int TaskModel::columnCount(const QModelIndex& parent) const
{
    if (columnsBefore >= 0) {
        const Task* task = taskFromIndex(parent);
        if (toldOfColumns(task) && !columnsAnnounced.contains(task))
            return columnsBefore;
    }
    return 1 + (plannedShown ? 1 : 0) + (elapsedShown ? 1 : 0);
}

// The planned time stands in column 1 and the elapsed time after it, so each switch is one
// column at a known place.
void TaskModel::setColumnsShown(bool planned, bool elapsed, const QSet<const Task*>* levels)
{
    if (planned != plannedShown)
        announceColumn(1, planned, levels, [this, planned] { plannedShown = planned; });
    if (elapsed != elapsedShown)
        announceColumn(plannedShown ? 2 : 1, elapsed, levels,
                       [this, elapsed] { elapsedShown = elapsed; });
}

bool TaskModel::toldOfColumns(const Task* parent) const
{
    return columnLevelsAll || parent == rootTask || columnLevels.contains(parent);
}

void TaskModel::announceColumn(int column, bool insert, const QSet<const Task*>* levels,
                               const std::function<void()>& change)
{
    // A proxy keeps the columns of each level it has mapped: told of the root alone, it would
    // go on showing the old columns below it. A copy of the levels, since a level the proxy
    // maps while it hears of the column takes the new count at once. Each parent is told after
    // its children: a sorting proxy maps a parent it has not seen yet when it hears of it under
    // a mapped one, so told from the top down it would map the whole tree.
    columnLevels = levels ? *levels : QSet<const Task*>();
    columnLevelsAll = !levels;
    columnsBefore = columnCount();
    change();
    struct Level {
        const Task* parent;
        int next;
    };
    std::vector<Level> path{{rootTask, 0}};
    while (!path.empty()) {
        const Task* parent = path.back().parent;
        if (path.back().next < parent->childCount()) {
            path.push_back({parent->children.at(path.back().next++), 0});
            continue;
        }
        path.pop_back();
        if (!toldOfColumns(parent))
            continue;
        const QModelIndex index = indexOfTask(parent);
        if (insert)
            beginInsertColumns(index, column, column);
        else
            beginRemoveColumns(index, column, column);
        columnsAnnounced.insert(parent);
        if (insert)
            endInsertColumns();
        else
            endRemoveColumns();
    }
    columnsAnnounced.clear();
    columnsBefore = -1;
    columnLevels.clear();
}

QVariant TaskModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    Task* task = taskFromIndex(index);
    const TaskData* note = task->data;
    const int column = index.column();

    if (role == Qt::BackgroundRole) {
        if (note->items.size() <= 1)
            return {};
        // A faint tint toward the text's colour: darker on a light palette, lighter on a dark
        // one, where a dark tint would not show.
        if (qGuiApp) {
            const QPalette palette = QGuiApplication::palette();
            QColor text = palette.color(QPalette::Text);
            if (text.lightness() > palette.color(QPalette::Base).lightness()) {
                text.setAlpha(24);
                return text;
            }
        }
        return QColor(0, 24, 24, 24);
    }
    if (role == Qt::FontRole && column == 0) {
        QFont font;
        font.setStrikeOut(note->hasFlag(TaskData::DoneFlag));
        font.setWeight(note->changed ? QFont::Bold : QFont::Normal);
        return font;
    }
    if (role == Qt::DisplayRole) {
        if (column == 0)
            return note->name;
        if (column == 1 && plannedShown)
            return plannedText(task);
        return elapsedText(task);
    }
    // The planned cell's editor opens with the value it changes, in full.
    if (role == Qt::EditRole && column == 1 && plannedShown)
        return QString::number(note->time, 'g', QLocale::FloatingPointShortest);
    if (role == Qt::CheckStateRole && note->hasFlag(TaskData::TaskFlag)) {
        if (column == 0)
            return int(note->hasFlag(TaskData::DoneFlag) ? Qt::Checked : Qt::Unchecked);
        if (column == 1)
            return int(note->hasFlag(TaskData::CountedFlag) ? Qt::Checked : Qt::Unchecked);
    }
    return {};
}

bool TaskModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    if (!runCommand || isRecording())
        return editValue(index, value, role);
    const QString title = taskFromIndex(index)->data->name;
    QString text;
    if (role == Qt::CheckStateRole)
        text = index.column() == 0 ? tr("tick “%1”").arg(title) : tr("count “%1”").arg(title);
    else
        text = index.column() == 2 ? tr("cost of “%1”").arg(title)
                                   : tr("planned value of “%1”").arg(title);
    bool result = false;
    runCommand(text, [&] { result = editValue(index, value, role); });
    return result;
}

bool TaskModel::editValue(const QModelIndex& index, const QVariant& value, int role)
{
    Task* task = taskFromIndex(index);
    TaskData* note = task->data;
    auto set = [this, note](TreeJournal::Value which, double before, double after) {
        if (announcer.recording && before != after)
            announcer.recording->valueChanged(note, which, before, after);
        TreeJournal::apply(note, which, after);
    };

    if (role == Qt::EditRole) {
        const QString text = value.toString();
        if (index.column() == 1) {
            // A comma is taken for the decimal point that many users type; anything else
            // that is no finite number of zero or more is refused rather than stored as 0: a
            // negative value would lower the sums of the branch above it.
            bool ok = false;
            const double number = QString(text).replace(',', '.').toDouble(&ok);
            if (!ok || !qIsFinite(number) || number < 0) {
                emit valueRefused(text);
                return false;
            }
            set(TreeJournal::Value::PlannedTime, note->time, number);
        } else if (index.column() == 2) {
            if (text.isEmpty())
                return false;
            bool ok = false;
            const int cost = text.toInt(&ok, 10);
            set(TreeJournal::Value::Cost, note->cost, ok ? cost : 0);
        }
        emit dataChanged(index, index);
        return true;
    }
    if (role == Qt::CheckStateRole) {
        const bool checked = value.toInt() == Qt::Checked;
        if (index.column() == 0) {
            set(TreeJournal::Value::Done, note->hasFlag(TaskData::DoneFlag), checked);
            return true;
        }
        if (index.column() == 1) {
            set(TreeJournal::Value::Counted, note->hasFlag(TaskData::CountedFlag), checked);
            // The planned sums that change are those of every item above an item of the note.
            announceNote(note, 1, 1);
            return true;
        }
    }
    return false;
}

QVariant TaskModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::ToolTipRole && section == 1 && plannedShown)
        return tr("A task's planned value, in minutes, and in brackets the sum of its branch "
                  "(hours:minutes from 60 on). Its check box counts the value in the sums: a "
                  "task that is not ticked there, or is done, adds nothing and ends the sum of "
                  "its branch.");
    if (role != Qt::DisplayRole)
        return {};
    if (section == 0)
        return rootTask->data->name;
    if (section == 1 && section < columnCount())
        return plannedShown ? tr("Planned") : tr("Elapsed");
    if (section == 2 && section < columnCount())
        return tr("Elapsed");
    return {};
}

Qt::ItemFlags TaskModel::flags(const QModelIndex& index) const
{
    // The invisible root takes drops alone: Qt's model contract allows only none or drops there.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    const Qt::ItemFlags checkable =
        Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    const Qt::ItemFlags readOnly = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // A title changes only as the first line of the note's text, where the title lock holds;
    // an editor in the title cell would throw its text away.
    if (index.column() == 0)
        return checkable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (index.column() == 1 && plannedShown)
        return checkable | Qt::ItemIsEditable;
    return readOnly;
}

void TaskModel::Announcer::beginInsert(Task* parent, int first, int last)
{
    if (!resetting)
        model->beginInsertRows(model->indexOfTask(parent), first, last);
}

void TaskModel::Announcer::endInsert()
{
    if (!resetting)
        model->endInsertRows();
}

void TaskModel::Announcer::beginRemove(Task* parent, int first, int last)
{
    if (!resetting)
        model->beginRemoveRows(model->indexOfTask(parent), first, last);
}

void TaskModel::Announcer::endRemove()
{
    if (!resetting)
        model->endRemoveRows();
}

bool TaskModel::Announcer::beginMove(Task* from, int row, Task* to, int destinationRow)
{
    return resetting || model->beginMoveRows(model->indexOfTask(from), row, row,
                                             model->indexOfTask(to), destinationRow);
}

void TaskModel::Announcer::endMove()
{
    if (!resetting)
        model->endMoveRows();
}

void TaskModel::Announcer::noteValuesChanged(TaskData* note)
{
    model->announceNote(note, 0, model->columnCount() - 1);
}

void TaskModel::announceNote(const TaskData* note, int first, int last)
{
    // The planned sums above the note's items change with it; each row is told once, and by
    // name, since the proxy would drop invalid corners.
    QSet<const Task*> told;
    for (const Task* item : note->items)
        for (const Task* t = item; t && t != rootTask && !told.contains(t); t = t->parent) {
            told.insert(t);
            const QModelIndex row = indexOfTask(t);
            emit dataChanged(row.siblingAtColumn(first), row.siblingAtColumn(last));
        }
}

void TaskModel::repaintTitles(const TaskData* note)
{
    for (const Task* shown : note->items) {
        const QModelIndex index = indexOfTask(shown);
        emit dataChanged(index, index, {Qt::FontRole});
    }
}

void TaskModel::undo(TreeJournal& journal)
{
    journal.undo(announcer);
}

void TaskModel::redo(TreeJournal& journal)
{
    journal.redo(announcer);
}

void TaskModel::markChanged(const QList<Task*>& items)
{
    for (const Task* item : items) {
        item->data->changed = true;
        repaintTitles(item->data);
    }
}

// Besides the row asked for, the new note appears under every other item of the parent's
// note; the tree announces each of those rows under its own parent.
bool TaskModel::insertRows(int row, int count, const QModelIndex& parent)
{
    Task* p = taskFromIndex(parent);
    for (int i = 0; i < count; ++i) {
        TaskData prototype;
        prototype.name = "temp task";
        prototype.id = uniqueId(prototype.name);
        p->addNoteUnderAllItems(prototype, announcer, row);
    }
    return true;
}

bool TaskModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (count == 0)
        return false;
    return taskFromIndex(parent)->removeChildren(row, count, announcer);
}

// The destination child is a position in the list after the item has left its place.
bool TaskModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                         const QModelIndex& destinationParent, int destinationChild)
{
    Task* from = taskFromIndex(sourceParent);
    Task* to = taskFromIndex(destinationParent);
    bool moved = false;
    for (int i = 0; i < count; ++i)
        moved |= from->moveChild(sourceRow + i, to, destinationChild, announcer);
    return moved;
}

void TaskModel::clearChanged(const QList<TaskData*>& notes)
{
    for (TaskData* note : notes) {
        note->changed = false;
        repaintTitles(note);
    }
}

QModelIndex TaskModel::insertOneRow(int row, const QModelIndex& parent, bool isTask)
{
    insertRows(row, 1, parent);
    const QModelIndex added = index(row, 0, parent);
    TaskData* note = taskFromIndex(added)->data;
    note->setFlag(TaskData::TaskFlag, isTask);
    if (!isTask)
        note->setName("new note");
    return added;
}

QModelIndex TaskModel::insertNewTask(QModelIndex index, bool isTask)
{
    if (!index.isValid())
        return {};
    return insertOneRow(index.row() + 1, index.parent(), isTask);
}

QModelIndex TaskModel::insertNewSubTask(QModelIndex index, bool isTask)
{
    return insertOneRow(0, index.siblingAtColumn(0), isTask);
}

QModelIndex TaskModel::insertContextTask(QModelIndex indexTask)
{
    insertRows(0, 1, index(0, 0));
    return index(0, 0, indexTask);
}

void TaskModel::moveOneRow(const QModelIndex& index, const QModelIndex& destinationParent,
                           int destinationRow)
{
    const QModelIndex sourceParent = index.parent();
    const int row = index.row();
    // The destination row is counted before the removal, moveRows counts after it.
    const int insertAt = sourceParent == destinationParent && destinationRow > row
                             ? destinationRow - 1
                             : destinationRow;
    moveRows(sourceParent, row, 1, destinationParent, insertAt);
}

void TaskModel::moveTaskUp(QModelIndex index)
{
    if (!index.isValid() || index.row() == 0)
        return;
    moveOneRow(index, index.parent(), index.row() - 1);
}

void TaskModel::moveTaskDown(QModelIndex index)
{
    if (!index.isValid() || index.row() + 1 >= rowCount(index.parent()))
        return;
    moveOneRow(index, index.parent(), index.row() + 2);
}

void TaskModel::moveTaskLeft(QModelIndex index)
{
    const QModelIndex parent = index.parent();
    if (!index.isValid() || !parent.isValid())
        return;
    moveOneRow(index, parent.parent(), parent.row() + 1);
}

namespace
{

// The nearest of the item and its ancestors that is a clone (not its note's first item), or
// null. The database keeps nothing below a clone: a clone repeats its note's first place.
const Task* enclosingClone(const Task* item)
{
    for (; item && item->parent; item = item->parent)
        if (item->data->items.first() != item)
            return item;
    return nullptr;
}

bool holdsFirstItem(const Task* item)
{
    if (item->data->items.first() == item)
        return true;
    for (const Task* child : item->children)
        if (holdsFirstItem(child))
            return true;
    return false;
}

} // namespace

QModelIndex TaskModel::moveTaskRight(QModelIndex index, Report* report)
{
    if (!index.isValid() || index.row() == 0)
        return {};
    const QModelIndex previous = this->index(index.row() - 1, 0, index.parent());
    // A note's first place carries the note into the database; below a clone it would be lost
    // at the next start, so such a move is refused.
    const Task* moved = taskFromIndex(index);
    if (const Task* clone = enclosingClone(taskFromIndex(previous));
        clone && holdsFirstItem(moved)) {
        const QString cloneName = clone->data->name;
        if (report)
            report->warning(tr("Cannot move"),
                            tr("This place of \"%1\" is a linked copy. The database keeps only "
                               "what stands below the first place of a note, so \"%2\" would be "
                               "lost at the next start.\nMove it below the first place of \"%1\" "
                               "instead.")
                                .arg(cloneName, moved->data->name));
        return {};
    }
    moveOneRow(index, previous, 0);
    return this->index(0, 0, previous);
}

void TaskModel::removeTask(QModelIndex index)
{
    removeRows(index.row(), 1, index.parent());
}

void TaskModel::removeItemOnly(const QModelIndex& index)
{
    Task* item = taskFromIndex(index);
    if (item == rootTask)
        return;
    Task::destroyItems({item}, announcer);
}

void TaskModel::onCtrlDeleteKey(QModelIndex index)
{
    if (!index.isValid())
        return;
    Task::destroyItems(taskFromIndex(index)->data->items, announcer);
}

Task* TaskModel::linkSubTask(QModelIndex parentIndex, QModelIndex linkIndex)
{
    if (!parentIndex.isValid())
        return nullptr;
    Task* parent = taskFromIndex(parentIndex);
    return parent->addLinkUnderAllItems(taskFromIndex(linkIndex), announcer);
}

void TaskModel::onDataChanged(QModelIndex, QModelIndex, QList<int>) {}

namespace
{

const QString itemMimeType = QStringLiteral("application/x-kestrelbook-item");

} // namespace

QStringList TaskModel::mimeTypes() const
{
    return {itemMimeType};
}

QMimeData* TaskModel::mimeData(const QModelIndexList& indexes) const
{
    // One item at a time: the tree selects one row.
    for (const QModelIndex& index : indexes) {
        if (!index.isValid())
            continue;
        const Task* item = taskFromIndex(index);
        auto* data = new QMimeData;
        data->setData(itemMimeType, item->id().toUtf8());
        data->setText(item->data->name);
        return data;
    }
    return nullptr;
}

Qt::DropActions TaskModel::supportedDropActions() const
{
    return Qt::MoveAction | Qt::CopyAction;
}

Task* TaskModel::droppedItem(const QMimeData* data) const
{
    if (!data || !data->hasFormat(itemMimeType))
        return nullptr;
    const QString id = QString::fromUtf8(data->data(itemMimeType));
    const TaskData* note = itemsById.value(id.left(id.lastIndexOf('#')));
    if (!note)
        return nullptr;
    for (Task* item : note->items)
        if (item->hasId(id))
            return item;
    return nullptr;
}

bool TaskModel::takesDrop(const Task* item, const Task* parent, bool clone) const
{
    if (!item || !parent || item == rootTask)
        return false;
    if (clone) {
        // As a pasted link: below a note, in no place that holds the note or stands below it.
        return parent != rootTask && !parent->refusesChild(item->data) &&
               linkStaysWithinBounds(rootTask, parent, item);
    }
    for (const Task* up = parent; up; up = up->parent)
        if (up == item)
            return false;
    if (parent != item->parent && parent->refusesChild(item->data))
        return false;
    // As with a move to the right: a note's first place below a clone would be lost at the
    // next start.
    return !(enclosingClone(parent) && holdsFirstItem(item));
}

bool TaskModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                const QModelIndex& parent) const
{
    return (action == Qt::MoveAction || action == Qt::CopyAction) &&
           takesDrop(droppedItem(data), taskFromIndex(parent), action == Qt::CopyAction);
}

bool TaskModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                             const QModelIndex& parent)
{
    if (!canDropMimeData(data, action, row, 0, parent))
        return false;
    Task* item = droppedItem(data);
    Task* to = taskFromIndex(parent);
    const bool clone = action == Qt::CopyAction;
    // The row is counted among the parent's rows as they stand, the item's own included.
    const int end = int(to->children.size());
    const int at = row < 0 || row > end ? end : row;
    Task* placed = nullptr;
    const auto change = [&] {
        if (clone) {
            to->addLinkUnderAllItems(item, announcer);
            Task* added = to->children.isEmpty() ? nullptr : to->children.last();
            if (!added || added->data != item->data)
                return;
            placed = added;
            to->moveChild(added->row(), to, at, announcer);
            return;
        }
        Task* from = item->parent;
        const int position = from == to && at > item->row() ? at - 1 : at;
        if (from->moveChild(item->row(), to, position, announcer))
            placed = item;
    };
    const QString name = "“" + item->data->name + "”";
    if (runCommand)
        runCommand(clone ? tr("clone %1").arg(name) : tr("move %1").arg(name), change);
    else
        change();
    if (placed)
        emit dropped(placed);
    return placed != nullptr;
}
