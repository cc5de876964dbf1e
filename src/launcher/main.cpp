// Starts Kestrelbook in a workspace: the folder given as argument, or named by KBK_WORKSPACE,
// or else the per-user data folder. A folder without a workspace gets the welcome workspace
// first; one that holds a workspace is used as it is.

#include "workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <unistd.h>
#endif

namespace
{

void say(std::FILE* stream, const QString& text)
{
    std::fprintf(stream, "%s\n", qPrintable(text));
}

// Replaces this process with the program, so that it gets signals and the exit code directly.
int startProgram(const QString& program, const QString& folder)
{
#ifdef Q_OS_UNIX
    if (!QDir::setCurrent(folder)) {
        say(stderr, "kestrelbook-start: cannot enter " + folder);
        return 1;
    }
    const QByteArray path = QFile::encodeName(program);
    char* const arguments[] = {const_cast<char*>(path.constData()), nullptr};
    execv(path.constData(), arguments);
    say(stderr, "kestrelbook-start: cannot start " + program + ": " +
                    QString::fromLocal8Bit(strerror(errno)));
    return 1;
#else
    if (!QProcess::startDetached(program, {}, folder)) {
        say(stderr, "kestrelbook-start: cannot start " + program);
        return 1;
    }
    return 0;
#endif
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // The data folder is named after the program it serves, not after this launcher.
    QCoreApplication::setApplicationName("kestrelbook");

    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() > 1 || (!arguments.isEmpty() && arguments[0].startsWith('-'))) {
        say(stderr, "usage: kestrelbook-start [workspace folder]\n"
                    "Without a folder it uses $KBK_WORKSPACE, or else " +
                        workspace::defaultFolder() + ".");
        return 2;
    }
    QString folder = arguments.value(0, qEnvironmentVariable("KBK_WORKSPACE"));
    if (folder.isEmpty())
        folder = workspace::defaultFolder();
    if (folder.isEmpty()) {
        say(stderr, "kestrelbook-start: this system names no data folder; name a workspace "
                    "folder as the argument");
        return 1;
    }
    folder = QFileInfo(folder).absoluteFilePath();

    QString message;
    switch (workspace::prepare(folder, ":/welcome", &message)) {
    case workspace::Outcome::Failed:
        say(stderr, "kestrelbook-start: " + message);
        return 1;
    case workspace::Outcome::Created:
        say(stdout, "Made a welcome workspace in " + folder);
        break;
    case workspace::Outcome::Reused:
        say(stdout, "Workspace: " + folder);
        break;
    }
    std::fflush(stdout);

    QString program = QCoreApplication::applicationDirPath() + "/kestrelbook";
#ifdef Q_OS_WIN
    program += ".exe";
#endif
    return startProgram(program, folder);
}
