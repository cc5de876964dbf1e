#include "mytreeview.h"

#include "idtable.h"
#include "proxymodel.h"
#include "task.h"
#include "taskmodel.h"

#include <QAbstractProxyModel>
#include <QDrag>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTimer>
#include <QToolTip>

MyTreeView::MyTreeView(QWidget* parent) : QTreeView(parent)
{
    // A note dragged moves; with Ctrl it leaves a clone of itself where it is dropped.
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    // The header resizes sections itself too (the stretched last one, columns coming and
    // going); only a drag or a double click on its edge is the user's choice.
    header()->viewport()->installEventFilter(this);
    connect(header(), &QHeaderView::sectionResized, this, [this](int column) {
        if (column == 0 && headerHeld)
            titleByHand = true;
    });
}

bool MyTreeView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == header()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonDblClick)
            headerHeld = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            headerHeld = false;
    }
    return QTreeView::eventFilter(watched, event);
}

QModelIndex MyTreeView::sourceIndex(const QModelIndex& index) const
{
    return sourceIndexOf(index);
}

QModelIndex MyTreeView::viewIndex(const QModelIndex& index) const
{
    if (auto* proxy = qobject_cast<QAbstractProxyModel*>(model()))
        return proxy->mapFromSource(index);
    return index;
}

Task* MyTreeView::currentTask() const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !taskModel)
        return nullptr;
    return taskModel->taskFromIndex(sourceIndex(current));
}

void MyTreeView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    const bool belowTop = current.parent().isValid();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool alt = event->modifiers() & Qt::AltModifier;
    switch (event->key()) {
    case Qt::Key_Delete:
        // Any note goes with Delete, as with the button; a top-level one too.
        if (current.isValid())
            emit deleteKeyEvent(current);
        break;
    case Qt::Key_C:
        if (ctrl && belowTop)
            emit copyKeyEvent(current);
        break;
    case Qt::Key_L:
        if (ctrl && belowTop)
            emit linkKeyEvent(current);
        break;
    case Qt::Key_Insert:
        if (alt)
            emit insertAltKeyEvent(current);
        else
            emit insertKeyEvent(current);
        break;
    default:
        break;
    }
    QTreeView::keyPressEvent(event);
}

void MyTreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    if (!current.isValid() || !taskModel)
        return;
    Task* currentItem = taskModel->taskFromIndex(sourceIndex(current));
    if (!previous.isValid())
        emit loadEditor(currentItem);
    else
        emit switchTask(currentItem, taskModel->taskFromIndex(sourceIndex(previous)));
}

QModelIndex MyTreeView::findById(const QString& id, const QModelIndex& parent) const
{
    const int rows = taskModel->rowCount(parent);
    for (int i = 0; i < rows; ++i) {
        const QModelIndex index = taskModel->index(i, 0, parent);
        if (taskModel->taskFromIndex(index)->hasId(id))
            return index;
        const QModelIndex found = findById(id, index);
        if (found.isValid())
            return found;
    }
    return {};
}

void MyTreeView::focus2(QString id)
{
    if (!taskModel)
        return;
    const QModelIndex found = findById(id, sourceIndex(rootIndex()));
    if (!found.isValid())
        return;
    const QModelIndex shown = viewIndex(found);
    if (!shown.isValid())
        return;
    setCurrentIndex(shown);
    for (QModelIndex up = shown.parent(); up.isValid(); up = up.parent())
        expand(up);
}

// Connected to the view's collapsed signal; a closed branch needs nothing fitted.
void MyTreeView::onCollapsed(QModelIndex) {}

// '*' expands a whole branch one item at a time; the column is fitted once, after all of them.
void MyTreeView::onExpanded(QModelIndex)
{
    if (resizePending)
        return;
    resizePending = true;
    QTimer::singleShot(0, this, [this] {
        if (resizePending)
            fitTitleColumn();
    });
}

void MyTreeView::fitTitleColumn()
{
    resizePending = false;
    const int columns = header()->count();
    if (!model() || columns == 0)
        return;
    if (!isVisible()) {
        fitWhenShown = true;
        return;
    }
    fitWhenShown = false;
    // Within reason: the numbers beside the titles keep the room they need, the titles take
    // what they need of the rest, and a title longer than that shows in its tool tip.
    auto needed = [this](int column) {
        return qMax(sizeHintForColumn(column), header()->sectionSizeHint(column));
    };
    int numbers = 0;
    for (int column = 1; column < columns; ++column) {
        // The last one stretches from there to the view's edge.
        const int width = needed(column);
        setColumnWidth(column, width);
        numbers += width;
    }
    if (titleByHand)
        return;
    const int room = qMax(header()->defaultSectionSize(), viewport()->width() - numbers);
    setColumnWidth(0, qMin(needed(0), room));
}

void MyTreeView::startDrag(Qt::DropActions supportedActions)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !model())
        return;
    QMimeData* data = model()->mimeData({current.siblingAtColumn(0)});
    if (!data)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(supportedActions, Qt::MoveAction);
}

void MyTreeView::showEvent(QShowEvent* event)
{
    QTreeView::showEvent(event);
    if (fitWhenShown)
        fitTitleColumn();
}

QList<int> MyTreeView::columnWidths() const
{
    QList<int> widths;
    for (int column = 0; column < header()->count(); ++column)
        widths << columnWidth(column);
    return widths;
}

void MyTreeView::setColumnWidths(const QList<int>& widths)
{
    resizePending = false;
    fitWhenShown = false;
    for (int column = 0; column < qMin(int(widths.size()), header()->count()); ++column)
        if (widths.at(column) > 0)
            setColumnWidth(column, widths.at(column));
}

void MyTreeView::expandedBelow(const QModelIndex& parent, QStringList& ids) const
{
    const int rows = model()->rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = model()->index(row, 0, parent);
        if (!isExpanded(index))
            continue;
        ids << taskModel->taskFromIndex(sourceIndex(index))->id();
        expandedBelow(index, ids);
    }
}

QStringList MyTreeView::expandedIds() const
{
    QStringList ids;
    if (model() && taskModel)
        expandedBelow(rootIndex(), ids);
    return ids;
}

void MyTreeView::expandIds(const QStringList& ids)
{
    if (!taskModel)
        return;
    for (const QString& id : ids) {
        // The note's table finds the item without a walk of the tree.
        const TaskData* note = itemsById.value(id.left(id.lastIndexOf('#')));
        if (!note)
            continue;
        for (const Task* item : note->items)
            if (item->hasId(id)) {
                const QModelIndex shown = viewIndex(taskModel->indexOfTask(item));
                for (QModelIndex up = shown; up.isValid(); up = up.parent())
                    expand(up);
                break;
            }
    }
}

bool MyTreeView::titleIsCut(const QModelIndex& index) const
{
    if (!index.isValid() || index.column() != 0)
        return false;
    return sizeHintForIndex(index).width() > visualRect(index).width();
}

bool MyTreeView::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QTreeView::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    if (titleIsCut(index)) {
        QToolTip::showText(help->globalPos(), index.data().toString(), viewport(),
                           visualRect(index));
    } else {
        QToolTip::hideText();
        event->ignore();
    }
    return true;
}

void MyTreeView::onTreeDoubleClicked(QModelIndex index)
{
    if (index.isValid())
        resizeColumnToContents(2);
}

// Part of the view's named interface; connected to nothing, since a click only selects.
void MyTreeView::onClicked(QModelIndex) {}
