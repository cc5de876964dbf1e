#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class QDateTime;
class QProcessEnvironment;

// The parts of a synchronisation run that depend on data alone.
namespace syncscript
{

// COMPUTERNAME as the environment holds it (an empty value stays empty); the host name when
// the variable is not set at all.
QString computerName(const QProcessEnvironment& environment);

// The script's one argument: "[" + computer + "]:" + the changed ids joined with ";".
QString argument(const QString& computer, const QStringList& changedIds);

// The script's merged output as text: UTF-8 up to the first zero byte.
QString outputText(const QByteArray& output);

// The spinner frame shown at the poll-th wait (counted from 1): "/", "-", "\", "|", "/", ...
QString spinnerFrame(int poll);

// One piece of a cmd.exe command line, quoted so that no character of it can start a command
// or expand a variable: always within quotes, '"' doubled, '%' defused, line breaks and zero
// characters (which would end the line) turned into blanks.
QString cmdQuote(const QString& text);

// The arguments for cmd.exe that run a batch file with one argument, quoted as above.
QString cmdArguments(const QString& script, const QString& argument);

// Whether the argument is more than the system passes to a program (one argument, or the
// whole command line with the environment); the script would then not start at all.
bool argumentTooLong(const QString& script, const QString& argument);

struct Run {
    bool started = false;
    int exitCode = 0;
    QByteArray output; // merged standard output and error
};

// Runs the script with its one argument in the folder, standard input closed, and waits for
// it in steps of 300 ms; progress gets 0 while the process is starting and then the number of
// each wait, counted from 1.
Run run(const QString& folder, const QString& script, const QString& argument,
        const std::function<void(int poll)>& progress);

// One entry of kbk.log: the end of the run, bracketed, and the whole output.
QByteArray logEntry(const QDateTime& end, const QString& output);
// Appends the entry to the log; false when any byte of it did not reach the file.
bool appendLog(const QString& path, const QByteArray& entry);

// The titles of the conflict copies that the merge driver says in the output it made.
QStringList conflictCopies(const QString& output);
// What the search field finds them by: the mark and date that the copies of one merge share,
// as a phrase, or the start of the mark alone, which every copy has.
QString conflictSearchText(const QStringList& titles);

// A box shows at most this many characters of the output; the log keeps all of it.
constexpr int shownOutputLength = 3000;
// The output as a box shows it: the end of a long output, after a line that says so.
QString shownOutput(const QString& output);

} // namespace syncscript
