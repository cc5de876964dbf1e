// Starts Kestrelbook in a workspace: the folder given as argument, or named by KBK_WORKSPACE,
// or else the per-user data folder. A folder without a workspace gets the welcome workspace
// first; one that holds a workspace is used as it is.

#include "translations.h"
#include "workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <unistd.h>
#endif

namespace
{

struct Launcher {
    Q_DECLARE_TR_FUNCTIONS(Launcher)
};

// The welcome tree in the program's language; English where the program shows its source texts.
QString welcomeLanguage()
{
    const QString language = installedLanguage();
    return language.isEmpty() ? QStringLiteral("en") : language;
}

void say(std::FILE* stream, const QString& text)
{
    std::fprintf(stream, "%s\n", qPrintable(text));
}

// Replaces this process with the program, so that it gets signals and the exit code directly.
int startProgram(const QString& program, const QString& folder)
{
#ifdef Q_OS_UNIX
    if (!QDir::setCurrent(folder)) {
        say(stderr, Launcher::tr("kestrelbook-start: cannot enter %1").arg(folder));
        return 1;
    }
    const QByteArray path = QFile::encodeName(program);
    char* const arguments[] = {const_cast<char*>(path.constData()), nullptr};
    execv(path.constData(), arguments);
    say(stderr, Launcher::tr("kestrelbook-start: cannot start %1: %2")
                    .arg(program, QString::fromLocal8Bit(strerror(errno))));
    return 1;
#else
    if (!QProcess::startDetached(program, {}, folder)) {
        say(stderr, Launcher::tr("kestrelbook-start: cannot start %1").arg(program));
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
    loadTranslations(QLocale::system());

    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() > 1 || (!arguments.isEmpty() && arguments[0].startsWith('-'))) {
        say(stderr, Launcher::tr("usage: kestrelbook-start [workspace folder]\nWithout a folder it "
                                 "uses $KBK_WORKSPACE, or else %1.")
                        .arg(workspace::defaultFolder()));
        return 2;
    }
    QString folder = arguments.value(0, qEnvironmentVariable("KBK_WORKSPACE"));
    if (folder.isEmpty())
        folder = workspace::defaultFolder();
    if (folder.isEmpty()) {
        say(stderr, Launcher::tr("kestrelbook-start: this system names no data folder; name a "
                                 "workspace folder as the argument"));
        return 1;
    }
    folder = QFileInfo(folder).absoluteFilePath();

    QString message;
    // The welcome tree speaks the language the program is about to show.
    switch (workspace::prepare(folder, ":/welcome/" + welcomeLanguage(), &message)) {
    case workspace::Outcome::Failed:
        say(stderr, Launcher::tr("kestrelbook-start: %1").arg(message));
        return 1;
    case workspace::Outcome::Created:
        say(stdout, Launcher::tr("Made a welcome workspace in %1").arg(folder));
        break;
    case workspace::Outcome::Reused:
        say(stdout, Launcher::tr("Workspace: %1").arg(folder));
        break;
    }
    std::fflush(stdout);

    QString program = QCoreApplication::applicationDirPath() + "/kestrelbook";
#ifdef Q_OS_WIN
    program += ".exe";
#endif
    return startProgram(program, folder);
}
