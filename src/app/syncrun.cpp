#include "syncrun.h"

#include "busy.h"
#include "debuglog.h"
#include "idtable.h"
#include "inputlimits.h"
#include "prompt.h"
#include "savequeue.h"
#include "settings.h"
#include "sync.h"
#include "task.h"

#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <algorithm>
#include <utility>

namespace
{

const char* const syncLog = "kbk.log";

// Whether the tree holds the note that the merge made with this title: its id follows the
// title, with "!" added while another note had it.
bool treeHoldsTitle(const QString& title)
{
    for (QString id = idForTitle(title);; id += '!') {
        const TaskData* note = itemsById.value(id);
        if (!note)
            return false;
        if (note->name == title)
            return true;
    }
}

// A box lists this many conflict copies at most; the log has them all.
constexpr int shownConflictCopies = 10;

} // namespace

SyncRun::SyncRun(SaveQueue* saves, std::function<QString()> title, QObject* parent)
    : QObject(parent), saves(saves), titleBase(std::move(title))
{
}

void SyncRun::run()
{
    const busy::Scope busy;
    // The script must see the tree: after a failed save (its box has said why) it would work
    // on the old file, and the changed ids wait for the next run.
    if (!saves->save(true)) {
        emit synced(false, tr("the tree could not be saved, so the script did not run"));
        return;
    }
    // Nor may a save asked for meanwhile write the file under the script's hands.
    saves->waitUntilIdle();

    const QString folder = QFileInfo(settings.database).absolutePath();
    const QString script = folder + "/sync.bat";
    const QString argument = syncscript::argument(
        syncscript::computerName(QProcessEnvironment::systemEnvironment()), settings.changed_id);
    auto cannotRun = [&](const QString& reason = QString()) {
        prompt::critical(tr("Sync error ! "), reason.isEmpty()
                                                  ? tr(" Cannot run %1\n").arg(script)
                                                  : tr(" Cannot run %1 %2\n").arg(script, reason));
        emit synced(false, tr("cannot run %1").arg(script));
    };
    const QString log = QFileInfo(syncLog).absoluteFilePath();
    // The interpreter starts even without a script it can read, and fails inside it; that is
    // no run. A pipe in its place would make the interpreter wait for ever.
    if (const QString reason = notRegularFileReason(script); !reason.isEmpty()) {
        cannotRun(reason);
        return;
    }
    if (const QFileInfo scriptFile(script); !scriptFile.isFile() || !scriptFile.isReadable()) {
        cannotRun();
        return;
    }
    if (syncscript::argumentTooLong(script, argument)) {
        prompt::critical(
            tr("Sync error ! "),
            tr(" Cannot run %1: its argument, the list of %2 changed items, is "
               "longer than this system passes to a program.\nThe list was kept "
               "(\"changed_id\" in %3).\n")
                .arg(script, QString::number(settings.changed_id.size()), settings.document_path));
        emit synced(false, tr("the list of changed items is too long to hand to %1").arg(script));
        return;
    }

    const syncscript::Run run = syncscript::run(folder, script, argument, [this](int poll) {
        emit titleChanged(
            poll == 0 ? tr("Starting")
                      : tr("%1 [syncing %2]").arg(titleBase(), syncscript::spinnerFrame(poll)));
    });
    if (!run.started) {
        cannotRun();
        return;
    }
    emit titleChanged(tr("%1 [synced]").arg(titleBase()));

    const QString output = syncscript::outputText(run.output);
    if (!syncscript::appendLog(syncLog,
                               syncscript::logEntry(QDateTime::currentDateTime(), output))) {
        emit titleChanged(tr("%1 [sync error]").arg(titleBase()));
        prompt::critical(tr("Error ! "), tr(" Cannot write kbk.log\n"));
        emit synced(false, tr("cannot write the log %1").arg(log));
        return;
    }

    // Exit code 1 means the script could not finish; its ids go along with the next run.
    if (run.exitCode != 1)
        settings.changed_id.clear();
    if (run.exitCode != 0) {
        emit titleChanged(tr("%1 [sync error]").arg(titleBase()));
        // A long output would make a box taller than the screen; the log has all of it.
        prompt::critical(tr("Error ! "),
                         tr(" Ошибка синхронизация. Код ошибки:%1\n%2\n смотри sync.log\n")
                             .arg(QString::number(run.exitCode), syncscript::shownOutput(output)));
        emit synced(false, tr("the script ended with code %1; its output is in %2")
                               .arg(QString::number(run.exitCode), log));
    } else {
        emit synced(true, QString());
    }
    qCDebug(kbkDebug) << "----------";
    qCDebug(kbkDebug).noquote() << output;

    saves->watch();
    offerConflictSearch(syncscript::conflictCopies(output));
}

void SyncRun::offerConflictSearch(const QStringList& copies)
{
    // Once the tree holds the merged file: a tree kept instead has no copies to find.
    if (copies.isEmpty() || !std::any_of(copies.cbegin(), copies.cend(), treeHoldsTitle))
        return;
    QStringList shown = copies.mid(0, shownConflictCopies);
    if (copies.size() > shownConflictCopies)
        shown << tr("... and %1 more (listed in kbk.log)")
                     .arg(QString::number(copies.size() - shownConflictCopies));
    const bool search = prompt::askYesNo(
        prompt::Icon::Question, tr("Synchronisation"),
        tr("Notes were changed differently on both computers. Each keeps this computer's version "
           "in its place; the other computer's stands right after it as a conflict copy. "
           "Conflict copies made: %1\n\n%2\n\nKeep what you want of each pair and remove the "
           "other note. Search for the copies now?")
            .arg(QString::number(copies.size()), shown.join('\n')),
        true);
    if (search)
        emit searchRequested(syncscript::conflictSearchText(copies));
}
