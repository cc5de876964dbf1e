#pragma once

#include "outcome.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QString>
#include <QStringList>

class Report;

// The process-wide settings record; most fields mirror the keys of the tree document.
class Settings
{
    Q_DECLARE_TR_FUNCTIONS(Settings)

public:
    // What read() found, by the numbers that load_status holds.
    enum LoadStatus : int {
        // Before the start-up read has run; counts as a failed start.
        NotRead = -1,
        // The tree document was read and the paths it names exist.
        Loaded = 0,
        DocumentMissing = 1,
        DocumentUnreadable = 2,
        DatabaseMissing = 3,
        ImageFolderMissing = 5,
        SyncScriptMissing = 6,
        // The tree document is no JSON document.
        DocumentMalformed = 999,
    };

    Settings();

    // Reads the tree document at document_path. What went wrong is added to the report, or
    // logged without one.
    LoadStatus read(Report* report = nullptr);
    // Whether the file holds a tree document: a JSON object with the "current" settings.
    static bool holdsTreeDocument(const QString& path);
    // Writes the keys to document_path; a failure is told as read tells it.
    Outcome write(Report* report = nullptr);

    QString start_id;
    QDateTime database_time;
    // Recorded with database_time: a quick rewrite can keep the time but not the size.
    qint64 database_size = -1;
    bool planned_time = false;
    bool elapsed_time = false;
    bool math_enabled = false;
    int watch_period = 10;
    int auto_save_period = 0;
    int auto_sync_period = 0;
    // The start-up read's LoadStatus.
    int load_status = NotRead;
    QString temp_path;
    QString document_path;
    QString img_dir;
    QString database;
    QString sync_script;
    QStringList changed_id;
    // The note history beside the database: whether it is kept, the span in minutes within
    // which saves change one version rather than add one, the days whose versions are all
    // kept and those up to which one a day is kept (one a month after).
    bool history_enabled = true;
    int history_span = 10;
    int history_all_days = 7;
    int history_daily_days = 90;

    // Records the item as changed since the last synchronisation, once.
    void addChangedId(const QString& itemId)
    {
        if (!changed_id.contains(itemId))
            changed_id.append(itemId);
    }
};

extern Settings settings;

// Puts every field back to its initial value, with the start directory taken afresh.
void resetSettings();
