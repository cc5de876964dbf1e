#include "mainwindow.h"

#include "prompt.h"
#include "proxymodel.h"
#include "settings.h"
#include "task.h"
#include "taskmodel.h"

#include <QFile>
#include <QSplitter>
#include <QTextStream>

#include <climits>

namespace
{

void startPeriodic(QTimer& timer, int periodSeconds)
{
    // A period past the timer's 32-bit millisecond range is unsupported; it is held at the
    // longest one rather than overflowing into a short or negative interval.
    if (periodSeconds != 0)
        timer.start(int(qMin(qint64(periodSeconds) * 1000, qint64(INT_MAX))));
}

} // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(tr("Kestrelbook"));

    root = new Task("root", 0, 0);
    model = new TaskModel(root);

    QFile lastDocument("kbk.ini");
    if (!lastDocument.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    settings.document_path = QString::fromUtf8(lastDocument.readAll());
    lastDocument.close();

    settings.load_status = settings.read();
    if (settings.load_status == 1) {
        settings.document_path = "default.json";
        settings.write();
        return;
    }
    if (settings.load_status != 0)
        return;

    // The window owns the proxy, so that nothing outlives it unowned.
    proxyModel = new ProxyModel(this);
    proxyModel->taskModel = model;
    proxyModel->setSourceModel(model);
    treeView.taskModel = model;
    treeView.setModel(proxyModel);

    auto* splitter = new QSplitter;
    splitter->addWidget(&treeView);
    setCentralWidget(splitter);

    startPeriodic(watchTimer, settings.watch_period);
    startPeriodic(autoSaveTimer, settings.auto_save_period);
    startPeriodic(syncTimer, settings.auto_sync_period);

    resize(1000, 600);

    onReload();
    setWindowTitle(tr("Kestrelbook - ") + settings.database);
}

MainWindow::~MainWindow()
{
    onSaveXml();
    // The view must not outlive the tree it shows.
    treeView.setModel(nullptr);
    delete model;
    delete root;
}

bool MainWindow::onOpen()
{
    model->writeXml(settings.temp_path);
    settings.write();
    const QString path =
        prompt::openFileName(this, tr("Open tree document"), ".", tr("json Files (*.json)"));
    if (path.isEmpty())
        return false;
    settings.document_path = path;
    QFile lastDocument("kbk.ini");
    if (lastDocument.open(QIODevice::WriteOnly | QIODevice::Text)) {
        QTextStream out(&lastDocument);
        out << path;
    }
    settings.read();
    onReload();
    setWindowTitle(tr("Kestrelbook - ") + settings.database);
    return true;
}
