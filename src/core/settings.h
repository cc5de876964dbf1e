#pragma once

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
    // load_status before the start-up read has run; counts as a failed start.
    static constexpr int NotRead = -1;

    Settings();

    // Reads the tree document at document_path; returns the load status (0 = all paths exist).
    // What went wrong is added to the report, or logged without one.
    int read(Report* report = nullptr);
    // Writes the ten keys to document_path; returns true on failure, told as read tells it.
    bool write(Report* report = nullptr);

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
    int load_status = NotRead;
    QString temp_path;
    QString document_path;
    QString img_dir;
    QString database;
    QString sync_script;
    QStringList changed_id;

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
