#include "sync.h"

#include "inputlimits.h"
#include "mainwindow.h"
#include "prompt.h"
#include "settings.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSysInfo>

namespace syncscript
{

QString computerName(const QProcessEnvironment& environment)
{
    if (environment.contains("COMPUTERNAME"))
        return environment.value("COMPUTERNAME");
    return QSysInfo::machineHostName();
}

QString argument(const QString& computer, const QStringList& changedIds)
{
    return "[" + computer + "]:" + changedIds.join(';');
}

QString outputText(const QByteArray& output)
{
    const qsizetype zero = output.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? output : output.left(zero));
}

QString spinnerFrame(int poll)
{
    static const char* const frames[] = {"|", "/", "-", "\\"};
    return QString::fromLatin1(frames[poll % 4]);
}

QString cmdQuote(const QString& text)
{
    QString quoted = "\"";
    for (const QChar c : text) {
        if (c == '"')
            quoted += "\"\""; // leaves the quotes and enters them again at once
        else if (c == '%')
            // "%cd:~,%" expands to nothing, so the '%' before it can never pair with a later
            // one into a variable.
            quoted += "%%cd:~,%";
        else if (c == '\r' || c == '\n' || c == QChar::Null)
            quoted += ' ';
        else
            quoted += c;
    }
    return quoted + "\"";
}

QString cmdArguments(const QString& script, const QString& argument)
{
    // /d: no AutoRun commands; /e:ON: the "%cd:~,%" expansion above; /v:OFF: "!" is literal;
    // /s /c: exactly the outer pair of quotes is taken off the command.
    return "/d /e:ON /v:OFF /s /c \"" + cmdQuote(script) + " " + cmdQuote(argument) + "\"";
}

} // namespace syncscript

void MainWindow::onSync()
{
    if (deferredWhileBusy(SyncTick))
        return;
    lockTimers();
    onSaveXml();

    const QString folder = QFileInfo(settings.database).absolutePath();
    const QString script = folder + "/sync.bat";
    const QString argument = syncscript::argument(
        syncscript::computerName(QProcessEnvironment::systemEnvironment()), settings.changed_id);
    auto cannotRun = [&](const QString& reason = QString()) {
        prompt::critical("Sync error ! ",
                         " Cannot run " + script + (reason.isEmpty() ? "" : " " + reason) + "\n");
        unlockTimers();
    };
    // The interpreter starts even without a script and fails inside it; that is no run. A pipe
    // in its place would make the interpreter wait for ever.
    if (const QString reason = notRegularFileReason(script); !reason.isEmpty()) {
        cannotRun(reason);
        return;
    }
    if (!QFileInfo(script).isFile()) {
        cannotRun();
        return;
    }

    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
#ifdef Q_OS_WIN
    process.setProgram(QProcessEnvironment::systemEnvironment().value("ComSpec", "cmd.exe"));
    process.setNativeArguments(
        syncscript::cmdArguments(QDir::toNativeSeparators(script), argument));
#else
    // No shell line is built from the data: the script and its argument go to sh as they are.
    process.setProgram("/bin/sh");
    process.setArguments({script, argument});
#endif
    process.start(QIODevice::ReadWrite);

    int polls = 0;
    for (;;) {
        const QProcess::ProcessState state = process.state();
        if (state == QProcess::NotRunning) {
            cannotRun();
            return;
        }
        if (state == QProcess::Starting) {
            setWindowTitle("Starting");
            // Without an event loop the start is only taken note of inside a wait.
            process.waitForStarted(300);
            continue;
        }
        ++polls;
        setWindowTitle(titleBase() + " [syncing " + syncscript::spinnerFrame(polls) + "]");
        if (process.waitForFinished(300))
            break;
    }
    setWindowTitle(titleBase() + " [synced]");
    qDebug() << process.state();

    const int code = process.exitCode();
    const QString output = syncscript::outputText(process.readAllStandardOutput());

    const QByteArray entry =
        ("[" + QDateTime::currentDateTime().toString("yyyy.MM.dd hh:mm:ss") + "]" + output)
            .toUtf8();
    QFile log("kbk.log");
    // A short write (a full disk) is as much a failure as a log that cannot be opened.
    if (!log.open(QIODevice::Append | QIODevice::Text) || log.write(entry) != entry.size() ||
        !log.flush()) {
        setWindowTitle(titleBase() + " [sync error]");
        prompt::critical("Error ! ", " Cannot write kbk.log\n");
        unlockTimers();
        return;
    }
    log.close();

    // Exit code 1 means the script could not finish; its ids go along with the next run.
    if (code != 1)
        settings.changed_id.clear();
    if (code != 0) {
        setWindowTitle(titleBase() + " [sync error]");
        prompt::critical("Error ! ", " Ошибка синхронизация. Код ошибки:" + QString::number(code) +
                                         "\n" + output + "\n смотри sync.log\n");
    }
    qDebug() << "----------";
    qDebug().noquote() << output;

    watch();
    unlockTimers();
}
