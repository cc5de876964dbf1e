#pragma once

#include "document.h"
#include "mainwindow.h"
#include "testsupport.h"
#include "windowstate.h"

#include <QAction>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTimer>
#include <memory>

// A workspace on disk (tree document, database, image folder, sync script, kbk.ini) and a
// MainWindow started on it, the way a user starts the program.
class WindowWorkspace : public Workspace
{
public:
    // Keys of the tree document besides the paths; periods default to 0 so that no timer
    // fires unless a test asks for it.
    QJsonObject options{{"watch_period", 0}, {"auto_save_period", 0}, {"auto_sync_period", 0}};

    void writeFiles(const QByteArray& database)
    {
        write("db.xml", database);
        write("sync.bat", "exit 0\n");
        QDir().mkpath(path("img"));
        QJsonObject current = options;
        current.insert("database", "db.xml");
        current.insert("img_dir", "img");
        current.insert("sync_script", "sync.bat");
        write("settings.json", QJsonDocument(QJsonObject{{"current", current}}).toJson());
        write("kbk.ini", "settings.json");
    }

    MainWindow& start(const QByteArray& database)
    {
        writeFiles(database);
        window = std::make_unique<MainWindow>();
        return *window;
    }

    // Runs the exit sequence.
    void close() { window.reset(); }

    // The window's state, kept in Qt's test folder (see Workspace), goes with the test.
    ~WindowWorkspace()
    {
        close();
        QSettings(windowstate::file(), QSettings::IniFormat).remove(windowstate::group(folder));
    }

    // The window's action with this object name.
    QAction* action(const QString& name) const
    {
        auto* found = window->findChild<QAction*>(name);
        if (!found)
            qFatal("no action named %s", qPrintable(name));
        return found;
    }

    // Makes the item with this item id current, as a click in the tree would.
    void select(const QString& itemId) const { window->tree()->focus2(itemId); }

    QString currentId() const
    {
        const Task* current = window->tree()->currentTask();
        return current ? current->id() : QString();
    }

    std::unique_ptr<MainWindow> window;
    // The workspace as the window names it.
    const QString folder = QDir::currentPath();
};

// The titles of the model's top rows, in order.
inline QStringList topTitles(const QAbstractItemModel& model)
{
    QStringList titles;
    for (int row = 0; row < model.rowCount(); ++row)
        titles << model.index(row, 0).data().toString();
    return titles;
}

// Shows the window and waits until it is active, as keys sent to it need.
inline void showActive(MainWindow& window)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}
