#include "sync.h"

#include "inputlimits.h"
#include "mainwindow.h"
#include "prompt.h"
#include "settings.h"

#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QProcessEnvironment>

void MainWindow::onSync()
{
    if (deferredWhileBusy(SyncTick))
        return;
    const TimerSuspension suspension(this);
    // The script must see the tree: after a failed save (its box has said why) it would work
    // on the old file, and the changed ids wait for the next run.
    if (!saveXml(true))
        return;

    const QString folder = QFileInfo(settings.database).absolutePath();
    const QString script = folder + "/sync.bat";
    const QString argument = syncscript::argument(
        syncscript::computerName(QProcessEnvironment::systemEnvironment()), settings.changed_id);
    auto cannotRun = [&](const QString& reason = QString()) {
        prompt::critical("Sync error ! ",
                         " Cannot run " + script + (reason.isEmpty() ? "" : " " + reason) + "\n");
    };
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
        prompt::critical("Sync error ! ",
                         " Cannot run " + script + ": its argument, the list of " +
                             QString::number(settings.changed_id.size()) +
                             " changed items, is longer than this system passes to a "
                             "program.\nThe list was kept (\"changed_id\" in " +
                             settings.document_path + ").\n");
        return;
    }

    const syncscript::Run run = syncscript::run(folder, script, argument, [this](int poll) {
        setWindowTitle(poll == 0
                           ? QString("Starting")
                           : titleBase() + " [syncing " + syncscript::spinnerFrame(poll) + "]");
    });
    if (!run.started) {
        cannotRun();
        return;
    }
    setWindowTitle(titleBase() + " [synced]");

    const QString output = syncscript::outputText(run.output);
    if (!syncscript::appendLog("kbk.log",
                               syncscript::logEntry(QDateTime::currentDateTime(), output))) {
        setWindowTitle(titleBase() + " [sync error]");
        prompt::critical("Error ! ", " Cannot write kbk.log\n");
        return;
    }

    // Exit code 1 means the script could not finish; its ids go along with the next run.
    if (run.exitCode != 1)
        settings.changed_id.clear();
    if (run.exitCode != 0) {
        setWindowTitle(titleBase() + " [sync error]");
        // A long output would make a box taller than the screen; the log has all of it.
        prompt::critical("Error ! ",
                         " Ошибка синхронизация. Код ошибки:" + QString::number(run.exitCode) +
                             "\n" + syncscript::shownOutput(output) + "\n смотри sync.log\n");
    }
    qDebug() << "----------";
    qDebug().noquote() << output;

    watch();
}
