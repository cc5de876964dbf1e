#pragma once

#include <QModelIndex>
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

// The model's index under a view's index: mapped through the proxy the view shows, or the
// index itself where the view shows the model directly.
QModelIndex sourceIndexOf(const QModelIndex& viewIndex);
