/*
 * Fills the settings record from the tree document, a JSON file at document_path, and writes the
 * record back there. The constructor leaves document_path empty, so it has to be set before read()
 * or write(). read() copies the keys into the fields first and only then checks the paths they
 * name, so a status such as DatabaseMissing comes with the fields already changed. The first
 * problem met ends the read and is its status. write() builds the document anew from the fields,
 * so a key it does not know is not carried over.
 */
#include "settings.h"

#include "debuglog.h"
#include "filewriter.h"
#include "inputlimits.h"
#include "report.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

Settings settings;

// Both defaults are fixed when the record is built: a later change of the working directory does
// not move them until resetSettings() builds a new record.
Settings::Settings()
    : temp_path(QDir::currentPath() + "/temp.xml"), sync_script(QDir::currentPath() + "/sync.bat")
{
}

void resetSettings()
{
    // Assigning into the same object keeps pointers and references to the global valid.
    // document_path becomes empty again and load_status goes back to NotRead.
    settings = Settings();
}

namespace
{

// An absent or null key leaves the field as it was, which is how defaults survive. A value of
// another type does overwrite it: a number gives an empty string.
void readString(const QJsonObject& current, const char* key, QString& field)
{
    const QJsonValue value = current.value(QLatin1String(key));
    if (!value.isUndefined() && !value.isNull())
        field = value.toString();
}

// A value that is present but no whole number, such as "10" in quotes or 2.5, sets the field to 0
// rather than keeping the default.
void readInt(const QJsonObject& current, const char* key, int& field)
{
    const QJsonValue value = current.value(QLatin1String(key));
    if (!value.isUndefined() && !value.isNull())
        field = value.toInt(0);
}

// Only a JSON true gives true; 1 or "true" sets the field to false.
void readBool(const QJsonObject& current, const char* key, bool& field)
{
    const QJsonValue value = current.value(QLatin1String(key));
    if (!value.isUndefined() && !value.isNull())
        field = value.toBool(false);
}

} // namespace

Settings::LoadStatus Settings::read(Report* report)
{
    ReportOrLog told(report);
    // Only a document that is certainly not there is made anew; one that cannot be looked at
    // is told as unreadable below.
    if (filewriter::nothingAt(document_path)) {
        told->warning(tr("Error"),
                      tr("%1 not found. It will be created automaticly").arg(document_path));
        return DocumentMissing;
    }
    // A pipe or a device would make the read wait, perhaps for ever; it is refused unopened.
    if (const QString reason = notRegularFileReason(document_path); !reason.isEmpty()) {
        told->critical(tr("Error. cannot open "),
                       tr("%1 %2; the tree document must be a file.").arg(document_path, reason));
        return DocumentUnreadable;
    }
    // Part of a document is no document: a read that fails half-way is told as such, not as the
    // error that parsing what came would give.
    const filewriter::Contents read = filewriter::readWhole(document_path);
    if (!read) {
        told->critical(tr("Error. cannot open "),
                       tr("%1 could not be read: %2").arg(document_path, read.reason));
        return DocumentUnreadable;
    }
    // Decoding replaces invalid UTF-8, and the parser gets the text encoded again. The error
    // offset below counts in those bytes, which can differ from the file's where something was
    // replaced.
    const QString text = QString::fromUtf8(read.bytes);
    qCDebug(kbkDebug).noquote() << text;

    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        told->critical(tr("Error  "),
                       tr("Error in %1 at position %2\n%3")
                           .arg(document_path, QString::number(error.offset), error.errorString()));
        return DocumentMalformed;
    }
    // When "current" is absent or no object this is empty: the fields keep their values and the
    // path checks below decide the status.
    const QJsonObject current = doc.object().value("current").toObject();

    readString(current, "sync_script", sync_script);
    readInt(current, "auto_save_period", auto_save_period);
    readInt(current, "auto_sync_period", auto_sync_period);
    readInt(current, "watch_period", watch_period);
    // The ids stand in one string separated by semicolons, as write() joins them: "a;b" gives two
    // entries.
    const QJsonValue changed = current.value("changed_id");
    if (!changed.isUndefined() && !changed.isNull())
        changed_id = changed.toString().split(';');
    readString(current, "img_dir", img_dir);
    readString(current, "database", database);
    readString(current, "start_id", start_id);
    readBool(current, "planned_time", planned_time);
    readBool(current, "elapsed_time", elapsed_time);
    // Documents from before the history lack these keys and keep the defaults.
    readBool(current, "history_enabled", history_enabled);
    readInt(current, "history_span", history_span);
    readInt(current, "history_all_days", history_all_days);
    readInt(current, "history_daily_days", history_daily_days);

    // The paths are checked in a fixed order, database, script, image folder, and the first that
    // fails hides the rest.
    if (!QFileInfo::exists(database)) {
        told->critical(tr("Error ! "),
                       tr("%1 Not found.\n Check 'database' in %2").arg(database, document_path));
        return DatabaseMissing;
    }
    if (const QString reason = notRegularFileReason(database); !reason.isEmpty()) {
        told->critical(tr("Error ! "),
                       tr("%1 %2; the database must be a file.\n Check 'database' in %3")
                           .arg(database, reason, document_path));
        return DatabaseMissing;
    }
    // Taken only once the database is known to be a regular file. They stay set even when the
    // script or the image folder then fails the read.
    database_time = QFileInfo(database).lastModified();
    database_size = QFileInfo(database).size();
    if (!QFileInfo::exists(sync_script)) {
        told->critical(
            tr("Error ! "),
            tr("%1 Not found.\n Check 'sync_script' in %2").arg(sync_script, document_path));
        return SyncScriptMissing;
    }
    if (const QString reason = notRegularFileReason(sync_script); !reason.isEmpty()) {
        told->critical(tr("Error ! "),
                       tr("%1 %2; the script must be a file.\n Check 'sync_script' in %3")
                           .arg(sync_script, reason, document_path));
        return SyncScriptMissing;
    }
    if (!QFileInfo::exists(img_dir)) {
        told->critical(tr("Error ! "),
                       tr("%1 Not found.\n Check 'img_dir' in %2").arg(img_dir, document_path));
        return ImageFolderMissing;
    }
    return Loaded;
}

// Needs no parse error of its own: a failed parse gives a null document, whose object is empty, so
// "current" is not found and the answer is false.
bool Settings::holdsTreeDocument(const QString& path)
{
    const filewriter::Contents contents = filewriter::readWhole(path);
    return contents && QJsonDocument::fromJson(contents.bytes).object().value("current").isObject();
}

Outcome Settings::write(Report* report)
{
    ReportOrLog told(report);
    QJsonObject current;
    current["database"] = database;
    current["img_dir"] = img_dir;
    current["start_id"] = start_id;
    current["auto_save_period"] = auto_save_period;
    current["auto_sync_period"] = auto_sync_period;
    current["watch_period"] = watch_period;
    current["changed_id"] = changed_id.join(';');
    current["sync_script"] = sync_script;
    current["planned_time"] = planned_time;
    current["elapsed_time"] = elapsed_time;
    // The history's keys only where they differ from the defaults: a document nobody tuned
    // keeps its ten keys.
    const Settings defaults;
    // A span of 10 is left out, one of 15 is written. read() does not reset a field whose key is
    // absent, so the default comes back only in a record that still holds it.
    if (history_enabled != defaults.history_enabled)
        current["history_enabled"] = history_enabled;
    if (history_span != defaults.history_span)
        current["history_span"] = history_span;
    if (history_all_days != defaults.history_all_days)
        current["history_all_days"] = history_all_days;
    if (history_daily_days != defaults.history_daily_days)
        current["history_daily_days"] = history_daily_days;
    QJsonObject top;
    top["current"] = current;
    const QByteArray bytes = QJsonDocument(top).toJson(QJsonDocument::Indented);

    const filewriter::Result result =
        filewriter::replaceFile(document_path, filewriter::textFileBytes(bytes));
    if (!result) {
        qWarning() << "could not write" << document_path << result.reason;
        // The same text goes to the report, or the log, and into the returned outcome. The fields
        // in memory are left as they are, so a later write() can try again.
        const Outcome failed =
            Outcome::failure(tr("%1 Failed to save settings.json\nCould not write %2:\n%3")
                                 .arg(database, document_path, result.reason));
        told->critical(tr("Error ! "), failed.reason);
        return failed;
    }
    // Reached only after the document was replaced; a failed write returns before this clearing.
    filewriter::removeStrayTemporaries(document_path);
    return Outcome::success();
}
