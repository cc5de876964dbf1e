#include "proxymodel.h"

#include "task.h"
#include "taskmodel.h"

bool ProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QModelIndex index = taskModel->index(sourceRow, 0, sourceParent);
    return taskModel->taskFromIndex(index)->visible;
}

void sortByTitle(TaskModel* model, const QModelIndex& parent)
{
    const int n = model->rowCount(parent);
    for (int i = n - 1; i >= 1; --i) {
        for (int j = 0; j < i; ++j) {
            const QModelIndex a = model->index(j, 0, parent);
            const QModelIndex b = model->index(j + 1, 0, parent);
            if (QString::compare(model->taskFromIndex(a)->data->name,
                                 model->taskFromIndex(b)->data->name, Qt::CaseSensitive) > 0)
                model->moveTaskDown(a);
        }
    }
}
