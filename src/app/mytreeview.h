#pragma once

#include <QTreeView>

class Task;
class TaskModel;

class MyTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit MyTreeView(QWidget* parent = nullptr);

    TaskModel* taskModel = nullptr;

    // The item of the current row, or null when there is none.
    Task* currentTask() const;

    // Widens or narrows the title column to its titles, leaving the columns beside it the
    // room they need; waits until the view is shown, when its width is known. A width the user
    // gave the title column by hand stands.
    void fitTitleColumn();
    // Whether the user has set the title column's width by dragging its edge.
    bool titleWidthByHand() const { return titleByHand; }
    void setTitleWidthByHand(bool byHand) { titleByHand = byHand; }
    // The widths the user left the columns at; they stand in for fitting the titles.
    QList<int> columnWidths() const;
    void setColumnWidths(const QList<int>& widths);
    // The item ids of the open branches, of those that can be seen, and the opening of them.
    QStringList expandedIds() const;
    void expandIds(const QStringList& ids);
    // Whether the row's title is cut short where it is shown.
    bool titleIsCut(const QModelIndex& index) const;

signals:
    void deleteKeyEvent(QModelIndex index);
    void insertKeyEvent(QModelIndex index);
    void insertAltKeyEvent(QModelIndex index);
    // Ctrl+C and Ctrl+L below the top level. Part of the view's named interface; nothing
    // connects to them: Qt's own key handling copies the title, and the link commands have
    // their actions.
    void copyKeyEvent(QModelIndex index);
    void linkKeyEvent(QModelIndex index);
    void switchTask(Task* current, Task* prev);
    void loadEditor(Task* current);

public slots:
    void focus2(QString id);
    void onCollapsed(QModelIndex index);
    void onExpanded(QModelIndex index);
    void onTreeDoubleClicked(QModelIndex index);
    void onClicked(QModelIndex index);
    void keyPressEvent(QKeyEvent* event) override;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    // A title cut short shows in full as a tool tip.
    bool viewportEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The model's drop has made the whole move as one command: nothing is to be removed here
    // once the drag is over, as Qt's own would for a move.
    void startDrag(Qt::DropActions supportedActions) override;

private:
    QModelIndex sourceIndex(const QModelIndex& viewIndex) const;
    QModelIndex viewIndex(const QModelIndex& sourceIndex) const;
    QModelIndex findById(const QString& id, const QModelIndex& parent) const;

    void expandedBelow(const QModelIndex& parent, QStringList& ids) const;

    bool eventFilter(QObject* watched, QEvent* event) override;

    bool resizePending = false;
    bool fitWhenShown = false;
    bool titleByHand = false;
    // A mouse button is held on the header: what resizes a column now is the user.
    bool headerHeld = false;
};
