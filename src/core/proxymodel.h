#pragma once

#include <QModelIndex>
#include <QSet>
#include <QSortFilterProxyModel>

class Task;
class TaskModel;

// Shows the rows whose items the last search marked visible; decides nothing itself.
class ProxyModel : public QSortFilterProxyModel
{
public:
    explicit ProxyModel(QObject* parent = nullptr);

    TaskModel* taskModel = nullptr;
    // The items (the root among them) whose rows this proxy has mapped since it last let go of
    // every mapping: it keeps the model's column count of each, so a column that comes or goes
    // must be announced under these. Some may have gone since; none mapped is missing.
    const QSet<const Task*>& levelsMapped() const { return mapped; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    // Accepts every column; asked for each column of every level the proxy maps.
    bool filterAcceptsColumn(int sourceColumn, const QModelIndex& sourceParent) const override;

private:
    mutable QSet<const Task*> mapped;
};

// Sorts the children of one item by title, case-sensitively, with announced moves.
void sortByTitle(TaskModel* model, const QModelIndex& parent);

// The model's index under a view's index: mapped through the proxy the view shows, or the
// index itself where the view shows the model directly.
QModelIndex sourceIndexOf(const QModelIndex& viewIndex);
