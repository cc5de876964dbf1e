#include "sync.h"

#include "conflictcopies.h"
#include "filewriter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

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

namespace syncscript
{

bool argumentTooLong(const QString& script, const QString& argument)
{
#ifdef Q_OS_WIN
    // CreateProcess takes a command line of at most 32,767 characters.
    const QString program = QProcessEnvironment::systemEnvironment().value("ComSpec", "cmd.exe");
    return program.size() + 1 + cmdArguments(QDir::toNativeSeparators(script), argument).size() >=
           32767;
#elif defined(Q_OS_UNIX)
    const qsizetype bytes = argument.toUtf8().size() + 1;
#ifdef Q_OS_LINUX
    // Linux takes no single argument longer than 32 pages.
    if (bytes > 32 * ::sysconf(_SC_PAGESIZE))
        return true;
#endif
    // Arguments and environment together, with a pointer for each.
    qsizetype total = bytes + script.toUtf8().size() + 1 + 8 /* "/bin/sh" */ + 4 * sizeof(char*);
    for (const QString& variable : QProcessEnvironment::systemEnvironment().toStringList())
        total += variable.toUtf8().size() + 1 + qsizetype(sizeof(char*));
    const long limit = ::sysconf(_SC_ARG_MAX);
    return limit > 0 && total > limit;
#else
    Q_UNUSED(script);
    Q_UNUSED(argument);
    return false;
#endif
}

Run run(const QString& folder, const QString& script, const QString& argument,
        const std::function<void(int poll)>& progress)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // A script that waits for input would otherwise wait for ever, and the window with it.
    process.setStandardInputFile(QProcess::nullDevice());
#ifdef Q_OS_WIN
    process.setProgram(QProcessEnvironment::systemEnvironment().value("ComSpec", "cmd.exe"));
    process.setNativeArguments(cmdArguments(QDir::toNativeSeparators(script), argument));
#else
    // No shell line is built from the data: the script and its argument go to sh as they are.
    process.setProgram("/bin/sh");
    process.setArguments({script, argument});
#endif
    process.start(QIODevice::ReadOnly);

    Run result;
    int polls = 0;
    for (;;) {
        const QProcess::ProcessState state = process.state();
        if (state == QProcess::NotRunning)
            return result;
        if (state == QProcess::Starting) {
            progress(0);
            // Without an event loop the start is only taken note of inside a wait.
            process.waitForStarted(300);
            continue;
        }
        progress(++polls);
        if (process.waitForFinished(300))
            break;
    }
    result.started = true;
    result.exitCode = process.exitCode();
    result.output = process.readAllStandardOutput();
    return result;
}

QByteArray logEntry(const QDateTime& end, const QString& output)
{
    return ("[" + end.toString("yyyy.MM.dd hh:mm:ss") + "]" + output).toUtf8();
}

bool appendLog(const QString& path, const QByteArray& entry)
{
    QFile log(path);
    // A short write (a full disk) is as much a failure as a log that cannot be opened.
    if (!log.open(QIODevice::Append))
        return false;
    return filewriter::writeAll(log, filewriter::textFileBytes(entry)).ok && log.flush();
}

QStringList conflictCopies(const QString& output)
{
    QStringList titles;
    const QString start = conflictCopyLine();
    for (QStringView line : QStringView(output).split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith(start))
            titles << line.mid(start.size()).toString();
    }
    return titles;
}

QString conflictSearchText(const QStringList& titles)
{
    // "(conflict 2024.05.01 10:00:00)": the date is the merge's, the same for all its copies.
    QString shared;
    for (const QString& title : titles) {
        const qsizetype at = title.lastIndexOf(conflictCopyMark());
        const QString mark = at < 0 ? QString() : title.mid(at + 1);
        if (mark.isEmpty() || (!shared.isEmpty() && mark != shared))
            return conflictCopyMark().trimmed();
        shared = mark;
    }
    // In quotes, so that the search takes the mark and date as one phrase rather than as
    // words that may stand anywhere.
    return shared.isEmpty() ? conflictCopyMark().trimmed() : '"' + shared + '"';
}

QString shownOutput(const QString& output)
{
    if (output.size() <= shownOutputLength)
        return output;
    return QCoreApplication::translate("SyncScript", "[... the first %1 characters are left out; "
                                                     "the whole output is in kbk.log]\n")
               .arg(QString::number(output.size() - shownOutputLength)) +
           output.right(shownOutputLength);
}

} // namespace syncscript
