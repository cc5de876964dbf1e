#pragma once

#include <QSortFilterProxyModel>

class TaskModel;

// Shows the rows whose items the last search marked visible; decides nothing itself.
class ProxyModel : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    TaskModel* taskModel = nullptr;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};

// Sorts the children of one item by title, case-sensitively, with announced moves.
void sortByTitle(TaskModel* model, const QModelIndex& parent);
