#include "proxymodel.h"

#include "task.h"
#include "taskmodel.h"

#include <algorithm>

ProxyModel::ProxyModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    // Both come before the proxy drops all its mappings (a reset, an invalidation, a layout
    // change of the model), and before it maps anything again. A sort keeps the mappings
    // through its layout change, and so the record too.
    connect(this, &QAbstractItemModel::modelAboutToBeReset, this, [this] { mapped.clear(); });
    connect(this, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] {
        if (sortColumn() < 0)
            mapped.clear();
    });
}

bool ProxyModel::filterAcceptsColumn(int sourceColumn, const QModelIndex& sourceParent) const
{
    if (sourceColumn == 0)
        mapped.insert(taskModel->taskFromIndex(sourceParent));
    return true;
}

bool ProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QModelIndex index = taskModel->index(sourceRow, 0, sourceParent);
    return taskModel->taskFromIndex(index)->visible;
}

QModelIndex sourceIndexOf(const QModelIndex& viewIndex)
{
    if (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(viewIndex.model()))
        return proxy->mapToSource(viewIndex);
    return viewIndex;
}

void sortByTitle(TaskModel* model, const QModelIndex& parent)
{
    // A stable sort, then at most one move per row: a command's record stays as long as the
    // list rather than as the number of swaps.
    const Task* holder = model->taskFromIndex(parent);
    QList<const Task*> sorted(holder->children.begin(), holder->children.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const Task* a, const Task* b) {
        return QString::compare(a->data->name, b->data->name, Qt::CaseSensitive) < 0;
    });
    for (int i = 0; i < sorted.size(); ++i) {
        const int row = sorted.at(i)->row();
        if (row != i)
            model->moveRows(parent, row, 1, parent, i);
    }
}
