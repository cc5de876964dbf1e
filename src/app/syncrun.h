#pragma once

#include <QObject>

#include <functional>

class SaveQueue;

// One run of the synchronisation script beside the database file. It saves the tree first
// and lets no save write the file while the script runs, shows the run's progress in the
// window's title, appends the script's output to kbk.log, tells a failure through the prompt
// seam, then looks at the database file again (the script may have merged another computer's
// notes into it) and offers a search for the conflict copies that the merge made.
class SyncRun : public QObject
{
    Q_OBJECT
public:
    // The title is the window's title while a database is open, for the run to add to.
    SyncRun(SaveQueue* saves, std::function<QString()> title, QObject* parent = nullptr);

    void run();

signals:
    void titleChanged(const QString& title);
    // The run ended or stopped; why says what went wrong.
    void synced(bool succeeded, const QString& why);
    // The user asked to search for the text: the conflict copies that the merge made.
    void searchRequested(const QString& text);

private:
    // Names the conflict copies that the merge made, once the tree holds them, and offers a
    // search that finds them.
    void offerConflictSearch(const QStringList& copies);

    SaveQueue* saves;
    std::function<QString()> titleBase;
};
