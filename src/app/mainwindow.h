#pragma once

#include "mytreeview.h"

#include <QMainWindow>
#include <QMutex>
#include <QPersistentModelIndex>
#include <QTimer>

class ProxyModel;
class Task;
class TaskModel;

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Seams for tests: the parts that the start-up sequence builds.
    TaskModel* taskModel() const { return model; }
    ProxyModel* proxy() const { return proxyModel; }
    MyTreeView* tree() { return &treeView; }
    Task* rootTask() const { return root; }

public slots:
    bool onOpen();
    void onSaveXml();
    void onReload();

private:
    MyTreeView treeView;
    QMutex timersMutex;
    QTimer watchTimer;
    QTimer autoSaveTimer;
    QTimer syncTimer;
    Task* root = nullptr;
    TaskModel* model = nullptr;
    ProxyModel* proxyModel = nullptr;
    QPersistentModelIndex linkSource;
};
