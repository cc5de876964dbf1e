#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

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

} // namespace syncscript
