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

signals:
    void deleteKeyEvent(QModelIndex index);
    void insertKeyEvent(QModelIndex index);
    void insertAltKeyEvent(QModelIndex index);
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

private:
    QModelIndex sourceIndex(const QModelIndex& viewIndex) const;
    QModelIndex viewIndex(const QModelIndex& sourceIndex) const;
    QModelIndex findById(const QString& id, const QModelIndex& parent) const;

    bool resizePending = false;
};
