#include "busy.h"
#include "filefaults.h"
#include "itemview.h"
#include "proxymodel.h"
#include "settings.h"
#include "sync.h"
#include "task.h"
#include "windowfixture.h"

#include <QClipboard>
#include <QDateTime>
#include <QDirIterator>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QSysInfo>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{

// The database in the writer's own form, so that the save before a run leaves it as it is.
const QByteArray database = "<task name=\"root\">\n"
                            "    <task name=\"Alpha\" id=\"a\" flags=\"5\"/>\n"
                            "    <task name=\"Gamma\" id=\"g\" flags=\"5\"/>\n"
                            "</task>\n";

const QByteArray otherDatabase = "<task name=\"root\">\n"
                                 "    <task name=\"X\" id=\"x\" flags=\"5\"/>\n"
                                 "    <task name=\"Y\" id=\"y\" flags=\"5\"/>\n"
                                 "    <task name=\"Z\" id=\"z\" flags=\"5\"/>\n"
                                 "</task>\n";

const QStringList twoIds{"a#0", "g#0"};

// The database and its script lie in data/, apart from the program's working directory, so
// that the script's working directory and the place of kbk.log can be told apart.
class SyncWorkspace : public WindowWorkspace
{
public:
    MainWindow& start(const QByteArray& script, const QStringList& changedIds = twoIds,
                      const QByteArray& data = database)
    {
        if (!changedIds.isEmpty())
            options.insert("changed_id", changedIds.join(';'));
        writeFiles(database);
        write("data/db.xml", data);
        write("data/sync.bat", script);
        QJsonObject current = options;
        current.insert("database", "data/db.xml");
        if (!current.contains("img_dir"))
            current.insert("img_dir", "img");
        QDir().mkpath(path(current.value("img_dir").toString()));
        current.insert("sync_script", "sync.bat");
        write("settings.json", QJsonDocument(QJsonObject{{"current", current}}).toJson());
        window = std::make_unique<MainWindow>();
        return *window;
    }

    // As the program resolves it against its working directory.
    static QString folder() { return QDir::currentPath() + "/data"; }
    static QString base() { return "Kestrelbook - data/db.xml"; }
    QByteArray log() const { return read(path("kbk.log")); }
    void sync() const { action("syncAction")->trigger(); }
    // What the status bar says of the last run.
    QString status() const { return window->statusBar()->currentMessage(); }

    // Whether a timer tick now would still be deferred.
    static bool timersBlocked() { return busy::depth() > 0; }
};

// Records besides each box whether the timers were held while it was shown: a real box runs
// an event loop, in which a free sync timer would start a run inside the run.
class HeldPrompt : public ScriptedPrompt
{
public:
    explicit HeldPrompt(const SyncWorkspace&) {}
    bool show(const prompt::Box& box) override
    {
        // The box itself raises the depth once; the run holds it besides.
        held.append(busy::depth() >= 2);
        return ScriptedPrompt::show(box);
    }

    QList<bool> held;
};

QString errorBox(int code, const QString& output)
{
    return "critical | Error !  |  Ошибка синхронизация. Код ошибки:" + QString::number(code) +
           "\n" + output + "\n смотри sync.log\n";
}

QStringList topTitles(const MainWindow& window)
{
    QStringList titles;
    for (const Task* item : window.rootTask()->children)
        titles << item->data->name;
    return titles;
}

// What cmd.exe would act on in a command line: a "%name%" that expands (the empty name keeps
// its '%' and scanning goes on at the second one; "%cd:~,%" gives nothing and is the one
// expansion allowed), then &, |, <, >, ^, ( and ) outside quotes, and a line break anywhere.
QStringList cmdHazards(const QString& command)
{
    QStringList hazards;
    QString expanded;
    for (qsizetype i = 0; i < command.size(); ++i) {
        const qsizetype end = command[i] == '%' ? command.indexOf('%', i + 1) : -1;
        if (end < 0 || end == i + 1) {
            expanded += command[i];
            continue;
        }
        const QString name = command.mid(i + 1, end - i - 1);
        if (name != "cd:~,")
            hazards << "%" + name + "%";
        i = end;
    }
    bool quoted = false;
    for (const QChar c : expanded) {
        if (c == '"')
            quoted = !quoted;
        else if (c == '\n' || c == '\r')
            hazards << "line break";
        else if (!quoted && QString("&|<>^()").contains(c))
            hazards << QString(c);
    }
    return hazards;
}

// The tests' git, and the scripts' it runs, know nothing of the user's configuration or of a
// repository these tests run inside (a rebase's exec step sets GIT_DIR, for one).
void useOwnGit()
{
    for (const char* name : {"GIT_AUTHOR_NAME", "GIT_COMMITTER_NAME"})
        qputenv(name, "Test");
    for (const char* name : {"GIT_AUTHOR_EMAIL", "GIT_COMMITTER_EMAIL"})
        qputenv(name, "test@example.invalid");
    qputenv("GIT_CONFIG_NOSYSTEM", "1");
    qputenv("GIT_CONFIG_GLOBAL", "/dev/null");
    for (const char* name : {"GIT_DIR", "GIT_WORK_TREE", "GIT_INDEX_FILE", "GIT_PREFIX"})
        qunsetenv(name);
}

// Runs git in a folder and tells whether it succeeded.
bool git(const QString& folder, const QStringList& arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start("git", arguments);
    const bool done = process.waitForFinished(120000) &&
                      process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!done)
        qWarning().noquote() << "git" << arguments.join(' ') << process.readAll();
    return done;
}

// Four notes in the writer's form; a note's id follows its title, as after a rename.
QByteArray fourNotes(const QString& alpha, const QString& beta, const QString& delta)
{
    QString xml = "<task name=\"root\">\n";
    for (const QString& name : {alpha, beta, QString("Gamma"), delta})
        xml += QString("    <task name=\"%1\" id=\"%1\" flags=\"5\" text=\"%1\"/>\n").arg(name);
    return (xml + "</task>\n").toUtf8();
}

// The window on the clone "data" of a new remote, its four notes pushed there, and the other
// computer's clone "theirs" made after; none when git failed.
MainWindow* startOnClone(SyncWorkspace& ws, const QByteArray& script,
                         const QByteArray& data = fourNotes("Alpha", "Beta", "Delta"))
{
    const QString top = QDir::currentPath();
    const QString mine = ws.path("data");
    if (!git(top, {"init", "-q", "--bare", "remote.git"}) ||
        !git(top, {"clone", "-q", "remote.git", "data"}))
        return nullptr;
    MainWindow& window = ws.start(script, {}, data);
    if (!git(mine, {"add", "db.xml"}) || !git(mine, {"commit", "-q", "-m", "start"}) ||
        !git(mine, {"push", "-q", "-u", "origin", "HEAD"}) ||
        !git(top, {"clone", "-q", "remote.git", "theirs"}))
        return nullptr;
    return &window;
}

// Runs the script in the other computer's clone as the program would; true when it synchronised.
bool syncOtherComputer(const QString& clone)
{
    QProcess process;
    process.setWorkingDirectory(clone);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start("/bin/sh", {"sync.bat", "[OTHER]:"});
    const bool done = process.waitForFinished(120000) && process.exitCode() == 0;
    if (!done)
        qWarning().noquote() << process.readAll();
    return done;
}

// Has git find the merge program on the PATH, as an installed one is.
void useMergeProgram()
{
    qunsetenv("KBK_MERGE");
    qputenv("PATH",
            QFileInfo(KBK_MERGE_PROGRAM).absolutePath().toLocal8Bit() + ":" + qgetenv("PATH"));
}

// The PATH without the folders that hold a kestrelbook-merge.
QByteArray pathWithoutMergeProgram()
{
    QList<QByteArray> kept;
    for (const QByteArray& folder : qgetenv("PATH").split(':'))
        if (!QFileInfo(QString::fromLocal8Bit(folder) + "/kestrelbook-merge").exists())
            kept << folder;
    return kept.join(':');
}

// Two notes in the writer's form, Beta with the text given (its lines break raw in the file).
QByteArray withBetaText(const QByteArray& text)
{
    return "<task name=\"root\">\n"
           "    <task name=\"Alpha\" id=\"Alpha\" flags=\"5\" text=\"Alpha\"/>\n"
           "    <task name=\"Beta\" id=\"Beta\" flags=\"5\" text=\"" +
           text +
           "\"/>\n"
           "</task>\n";
}

} // namespace

class TestSync : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void exitCodes_data();
    void exitCodes();
    void titleSequence();
    void argumentAsReceived_data();
    void argumentAsReceived();
    void cannotStart_data();
    void cannotStart();
    void logUnwritable_data();
    void logUnwritable();
    void scriptChangesDatabase_data();
    void scriptChangesDatabase();
    void timersKeepFiring_data();
    void timersKeepFiring();
    void cmdQuoting_data();
    void cmdQuoting();
    void sampleScriptBetweenClones();
    void sampleScriptMergesNoteByNote();
    void sampleScriptMergesTextsAndPictures();
    void sampleScriptKeepsPictures();
    void sampleScriptWithoutMergeProgram();
    void conflictCopiesNamed_data();
    void conflictCopiesNamed();
    void conflictCopiesInOutput_data();
    void conflictCopiesInOutput();
    void noRunWithoutSave();
    void scriptUnreadable();
    void longOutput();
    void inputClosed();
    void argumentTooLong();

private:
    // Every variable a test sets, and what it held before.
    static constexpr const char* touched[] = {"COMPUTERNAME",        "KBK_DATABASE",
                                              "GIT_AUTHOR_NAME",     "GIT_AUTHOR_EMAIL",
                                              "GIT_COMMITTER_NAME",  "GIT_COMMITTER_EMAIL",
                                              "GIT_CONFIG_NOSYSTEM", "GIT_CONFIG_GLOBAL",
                                              "KBK_MERGE",           "PATH"};
    QList<std::pair<bool, QByteArray>> before;
};

void TestSync::init()
{
    before.clear();
    for (const char* name : touched)
        before.append({qEnvironmentVariableIsSet(name), qgetenv(name)});
    qputenv("COMPUTERNAME", "DESK7");
}

void TestSync::cleanup()
{
    for (int i = 0; i < before.size(); ++i) {
        if (before[i].first)
            qputenv(touched[i], before[i].second);
        else
            qunsetenv(touched[i]);
    }
}

void TestSync::exitCodes_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("idsKept");

    QTest::newRow("0, silent") << QByteArray("exit 0\n") << 0 << "" << false;
    QTest::newRow("0, both channels")
        << QByteArray("printf 'Готово\\n'; echo warn >&2\n") << 0 << "Готово\nwarn\n"
        << false;
    QTest::newRow("0, zero byte ends the output")
        << QByteArray("printf 'ab\\000cd'\n") << 0 << "ab" << false;
    QTest::newRow("1, conflict left") << QByteArray("echo conflict; exit 1\n") << 1 << "conflict\n"
                                      << true;
    QTest::newRow("2") << QByteArray("echo offline; exit 2\n") << 2 << "offline\n" << false;
    // A crash is never taken for success.
    QTest::newRow("killed") << QByteArray("kill -KILL $$\n") << 9 << "" << false;
}

void TestSync::exitCodes()
{
    QFETCH(QByteArray, script);
    QFETCH(int, code);
    QFETCH(QString, output);
    QFETCH(bool, idsKept);

    SyncWorkspace ws;
    HeldPrompt prompt(ws);
    MainWindow& window = ws.start(script);
    QCOMPARE(settings.changed_id, twoIds);

    QDateTime before = QDateTime::currentDateTime();
    before.setTime(QTime(before.time().hour(), before.time().minute(), before.time().second()));
    ws.sync();
    const QDateTime after = QDateTime::currentDateTime();

    const QRegularExpression entry(R"(^\[(\d{4}\.\d\d\.\d\d \d\d:\d\d:\d\d)\](.*)$)",
                                   QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = entry.match(QString::fromUtf8(ws.log()));
    QVERIFY2(match.hasMatch(), ws.log());
    const QDateTime logged = QDateTime::fromString(match.captured(1), "yyyy.MM.dd hh:mm:ss");
    QVERIFY(before <= logged && logged <= after);
    QCOMPARE(match.captured(2), output);

    QCOMPARE(prompt.lines(), code == 0 ? QStringList() : QStringList{errorBox(code, output)});
    QVERIFY(!prompt.held.contains(false));
    QCOMPARE(window.windowTitle(), ws.base() + (code == 0 ? " [synced]" : " [sync error]"));
    QCOMPARE(ws.status(), code == 0 ? QString("Synchronised")
                                    : "Synchronisation failed: the script ended with code " +
                                          QString::number(code) + "; its output is in " +
                                          ws.path("kbk.log"));
    QCOMPARE(settings.changed_id, idsKept ? twoIds : QStringList());
    QVERIFY(!ws.timersBlocked());

    // The next run gets what is left of the list; its log entry follows the first one.
    const QByteArray firstEntry = ws.log();
    ws.write("data/sync.bat", "printf '%s' \"$1\" > arg.txt\n");
    ws.sync();
    QCOMPARE(Workspace::read(ws.path("data/arg.txt")),
             QByteArray("[DESK7]:") + (idsKept ? "a#0;g#0" : ""));
    QVERIFY(ws.log().startsWith(firstEntry));
    const QRegularExpressionMatch second =
        entry.match(QString::fromUtf8(ws.log().mid(firstEntry.size())));
    QVERIFY(second.hasMatch() && second.captured(2).isEmpty());
}

void TestSync::titleSequence()
{
    SyncWorkspace ws;
    ScriptedPrompt prompt;
    MainWindow& window = ws.start("sleep 2\n");
    QSignalSpy titles(&window, &QWidget::windowTitleChanged);
    ws.sync();

    QStringList seen;
    for (const QList<QVariant>& title : titles)
        seen << title.at(0).toString();
    if (!seen.isEmpty() && seen.first() == "Starting")
        seen.removeFirst();
    QVERIFY(!seen.isEmpty());
    QCOMPARE(seen.takeLast(), ws.base() + " [synced]");
    // Each wait lasts 300 ms while the script runs, so two seconds give at least six frames:
    // the spinner comes round to "/" again.
    QVERIFY2(seen.size() >= 5, qPrintable(seen.join('\n')));
    const QStringList frames{"/", "-", "\\", "|"};
    for (int i = 0; i < seen.size(); ++i)
        QCOMPARE(seen[i], ws.base() + " [syncing " + frames[i % 4] + "]");
}

void TestSync::argumentAsReceived_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<bool>("computerSet");
    QTest::addColumn<QString>("computer");
    QTest::addColumn<QString>("argument");

    QTest::newRow("three ids") << QStringList{"a#0", "b#1", "c#2"} << true << "DESK7"
                               << "[DESK7]:a#0;b#1;c#2";
    QTest::newRow("name set empty, no ids") << QStringList() << true << ""
                                            << "[]:";
    QTest::newRow("name unset") << QStringList{"x#0"} << false << ""
                                << "[" + QSysInfo::machineHostName() + "]:x#0";
    // Nothing in an id is read by a shell.
    const QStringList hostile{"$(touch pwned)#0", "`touch pwned`#1", "a b\"c'd#2",
                              "&|<>^%PATH%!()#3", "Заметка#4",       "line\ntouch pwned#5"};
    QTest::newRow("hostile ids") << hostile << true << "DESK7"
                                 << "[DESK7]:" + hostile.join(';');
}

void TestSync::argumentAsReceived()
{
    QFETCH(QStringList, ids);
    QFETCH(bool, computerSet);
    QFETCH(QString, computer);
    QFETCH(QString, argument);

    if (computerSet)
        qputenv("COMPUTERNAME", computer.toUtf8());
    else
        qunsetenv("COMPUTERNAME");
    SyncWorkspace ws;
    ScriptedPrompt prompt;
    ws.start("printf '%s' \"$1\" > arg.txt; printf '%s' \"$#\" > count.txt; pwd > pwd.txt\n", ids);
    QCOMPARE(settings.changed_id, ids);
    ws.sync();

    QCOMPARE(prompt.lines(), QStringList());
    QCOMPARE(QString::fromUtf8(Workspace::read(ws.path("data/arg.txt"))), argument);
    QCOMPARE(Workspace::read(ws.path("data/count.txt")), QByteArray("1"));
    QCOMPARE(QString::fromUtf8(Workspace::read(ws.path("data/pwd.txt"))).trimmed(), ws.folder());
    QVERIFY(!QFile::exists(ws.path("pwned")));
    QVERIFY(!QFile::exists(ws.path("data/pwned")));
}

void TestSync::cannotStart_data()
{
    QTest::addColumn<QString>("instead");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no script") << "nothing"
                               << "";
    QTest::newRow("a folder named sync.bat") << "folder"
                                             << " is a folder";
#ifdef Q_OS_UNIX
    // The interpreter would wait for ever on a pipe.
    QTest::newRow("a pipe named sync.bat")
        << "pipe"
        << " is not a regular file (a pipe, a device or a socket)";
#endif
}

void TestSync::cannotStart()
{
    QFETCH(QString, instead);
    QFETCH(QString, reason);

    SyncWorkspace ws;
    HeldPrompt prompt(ws);
    MainWindow& window = ws.start("exit 0\n");
    QVERIFY(QFile::remove(ws.path("data/sync.bat")));
    if (instead == "folder")
        QVERIFY(QDir().mkpath(ws.path("data/sync.bat")));
#ifdef Q_OS_UNIX
    if (instead == "pipe")
        QCOMPARE(mkfifo(QFile::encodeName(ws.path("data/sync.bat")).constData(), 0600), 0);
#endif
    ws.sync();

    QCOMPARE(prompt.lines(), QStringList{"critical | Sync error !  |  Cannot run " + ws.folder() +
                                         "/sync.bat" + reason + "\n"});
    QVERIFY(!prompt.held.contains(false));
    QVERIFY(!QFile::exists(ws.path("kbk.log")));
    QCOMPARE(settings.changed_id, twoIds);
    QCOMPARE(window.windowTitle(), ws.base());
    QCOMPARE(ws.status(), "Synchronisation failed: cannot run " + ws.folder() + "/sync.bat");
    QVERIFY(!ws.timersBlocked());
}

void TestSync::logUnwritable_data()
{
    QTest::addColumn<bool>("diskFull");
    // A folder cannot be opened for writing, not even by root.
    QTest::newRow("kbk.log is a folder") << false;
    QTest::newRow("disk full") << true;
}

void TestSync::logUnwritable()
{
    QFETCH(bool, diskFull);

    SyncWorkspace ws;
    HeldPrompt prompt(ws);
    if (diskFull) {
        if (!QFile::exists("/dev/full"))
            QSKIP("no /dev/full here");
        QVERIFY(QFile::link("/dev/full", ws.path("kbk.log")));
    } else {
        QVERIFY(QDir().mkpath(ws.path("kbk.log")));
    }
    // The script changes the database; no watch follows a run whose log failed.
    ws.write("data/other.xml", otherDatabase);
    MainWindow& window = ws.start("cp other.xml db.xml\n");
    ws.sync();

    QCOMPARE(prompt.lines(), QStringList{"critical | Error !  |  Cannot write kbk.log\n"});
    QVERIFY(!prompt.held.contains(false));
    QCOMPARE(window.windowTitle(), ws.base() + " [sync error]");
    QCOMPARE(ws.status(), "Synchronisation failed: cannot write the log " + ws.path("kbk.log"));
    QCOMPARE(settings.changed_id, twoIds);
    QCOMPARE(topTitles(window), (QStringList{"Alpha", "Gamma"}));
    QVERIFY(!ws.timersBlocked());
}

void TestSync::scriptChangesDatabase_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("boxStart");
    QTest::addColumn<QStringList>("titlesAfter");

    // The old date makes the change visible however quickly the script runs.
    QTest::newRow("rewritten, taken over")
        << QByteArray("cp other.xml db.xml && touch -t 200101010000 db.xml\n")
        << "Файл data/db.xml\nот " << QStringList{"X", "Y", "Z"};
    QTest::newRow("only the date changed")
        << QByteArray("touch -t 200101010000 db.xml\n") << "Изменилась дата data/db.xml\nc  "
        << QStringList{"Alpha", "Gamma"};
}

void TestSync::scriptChangesDatabase()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, boxStart);
    QFETCH(QStringList, titlesAfter);

    SyncWorkspace ws;
    ScriptedPrompt prompt;
    ws.write("data/other.xml", otherDatabase);
    MainWindow& window = ws.start(script);
    prompt.answers = {true};
    ws.sync();

    QCOMPARE(prompt.shown.size(), 1);
    QVERIFY2(prompt.shown[0].text.startsWith(boxStart), qPrintable(prompt.shown[0].text));
    QCOMPARE(topTitles(window), titlesAfter);
    QVERIFY(settings.changed_id.isEmpty());
}

void TestSync::timersKeepFiring_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("boxesPerRun");
    QTest::newRow("after a clean run") << QByteArray("exit 0\n") << 0;
    QTest::newRow("after a failed run") << QByteArray("exit 1\n") << 1;
    QTest::newRow("after a run that could not start") << QByteArray() << 1;
}

void TestSync::timersKeepFiring()
{
    QFETCH(QByteArray, script);
    QFETCH(int, boxesPerRun);

    SyncWorkspace ws;
    ScriptedPrompt prompt;
    ws.options = {{"watch_period", 1}, {"auto_save_period", 1}, {"auto_sync_period", 1}};
    ws.start(script);
    if (script.isEmpty())
        QVERIFY(QFile::remove(ws.path("data/sync.bat")));
    ws.sync();
    QVERIFY(!ws.timersBlocked());

    // The sync timer's own runs take the same path again and again; each of them has ended
    // when its timeout reaches the spy, connected after the window's slot.
    QSignalSpy watch(ws.window->timer(0), &QTimer::timeout);
    QSignalSpy autoSave(ws.window->timer(1), &QTimer::timeout);
    QSignalSpy sync(ws.window->timer(2), &QTimer::timeout);
    QTRY_VERIFY_WITH_TIMEOUT(watch.count() >= 2 && autoSave.count() >= 2 && sync.count() >= 2,
                             30000);
    QCOMPARE(prompt.shown.size(), (1 + sync.count()) * boxesPerRun);
}

void TestSync::cmdQuoting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("quoted");

    QTest::newRow("plain") << "[DESK7]:a#0;b#1"
                           << "\"[DESK7]:a#0;b#1\"";
    QTest::newRow("empty") << ""
                           << "\"\"";
    QTest::newRow("operators") << "[]:a&b|c<d>e^f(g)h"
                               << "\"[]:a&b|c<d>e^f(g)h\"";
    QTest::newRow("quotes around operators") << "[]:a\"&calc&\"b"
                                             << "\"[]:a\"\"&calc&\"\"b\"";
    QTest::newRow("odd quote") << "[]:a\"b&calc"
                               << "\"[]:a\"\"b&calc\"";
    QTest::newRow("variables") << "[]:%PATH%"
                               << "\"[]:%%cd:~,%PATH%%cd:~,%\"";
    QTest::newRow("doubled percents") << "%%x%%"
                                      << "\"%%cd:~,%%%cd:~,%x%%cd:~,%%%cd:~,%\"";
    QTest::newRow("the defusing text itself") << "%cd:~,%"
                                              << "\"%%cd:~,%cd:~,%%cd:~,%\"";
    QTest::newRow("delayed expansion") << "!PATH!"
                                       << "\"!PATH!\"";
    QTest::newRow("line breaks") << "a\r\n&calc\n"
                                 << "\"a  &calc \"";
    QTest::newRow("zero character") << QString("a") + QChar(0) + "&calc"
                                    << "\"a &calc\"";
    QTest::newRow("trailing backslash") << "a\\"
                                        << "\"a\\\"";
    QTest::newRow("escaped quote") << "\\\"&calc"
                                   << "\"\\\"\"&calc\"";
}

void TestSync::cmdQuoting()
{
    QFETCH(QString, text);
    QFETCH(QString, quoted);

    QCOMPARE(syncscript::cmdQuote(text), quoted);
    // cmd.exe takes the outer pair of quotes off the command after "/s /c".
    const QString script = "C:\\Notes & 100% (mine)\\sync.bat";
    const QString command = syncscript::cmdQuote(script) + " " + quoted;
    QCOMPARE(syncscript::cmdArguments(script, text), "/d /e:ON /v:OFF /s /c \"" + command + "\"");
    QCOMPARE(cmdHazards(command), QStringList());
}

// The sample git script between two clones of one repository, run by the window on one of
// them: a clean merge is taken over; a conflict keeps the ids and the typed text until it is
// mended; the next run finishes the merge and the other clone gets the result.
void TestSync::sampleScriptBetweenClones()
{
    if (QStandardPaths::findExecutable("git").isEmpty())
        QSKIP("git is not installed");
    qputenv("KBK_DATABASE", "db.xml");
    useOwnGit();
    // Without the note-by-note merge git merges the lines.
    qputenv("KBK_MERGE", "");

    SyncWorkspace ws;
    ScriptedPrompt prompt;
    const QString mine = ws.path("data");
    const QString theirs = ws.path("theirs");
    QFile sample(KBK_TEST_DATA "/../../examples/sync/sync.bat");
    QVERIFY(sample.open(QIODevice::ReadOnly));
    MainWindow* started = startOnClone(ws, sample.readAll());
    QVERIFY(started);
    MainWindow& window = *started;

    auto commitTheirs = [&](const QByteArray& content) {
        ws.write("theirs/db.xml", content);
        return git(theirs, {"commit", "-q", "-am", "theirs"}) && git(theirs, {"push", "-q"});
    };
    auto type = [&](const QString& itemId) {
        ws.select(itemId);
        QTextBrowser* edit = window.editor()->textEdit;
        edit->moveCursor(QTextCursor::End);
        QTest::keyClicks(edit, " mine");
    };

    // Changes on different lines merge; the watch offers the merged file.
    QVERIFY(commitTheirs(fourNotes("Alpha theirs", "Beta", "Delta")));
    type("Delta#0");
    prompt.answers = {true};
    ws.sync();
    QCOMPARE(window.windowTitle(), ws.base() + " [synced]");
    QCOMPARE(prompt.shown.size(), 1);
    QVERIFY(prompt.shown[0].text.startsWith("Файл data/db.xml"));
    QCOMPARE(topTitles(window), (QStringList{"Alpha theirs", "Beta", "Gamma", "Delta mine"}));
    QVERIFY(settings.changed_id.isEmpty());
    QVERIFY2(ws.log().contains("synchronised [DESK7]:Delta mine#0"), ws.log());
    QVERIFY(git(theirs, {"pull", "-q", "--no-rebase"}));
    QCOMPARE(Workspace::read(theirs + "/db.xml"), fourNotes("Alpha theirs", "Beta", "Delta mine"));

    // Both change one line: exit code 1, the ids stay, the file holds both sides.
    QVERIFY(commitTheirs(fourNotes("Alpha theirs", "Beta theirs", "Delta mine")));
    prompt.shown.clear();
    type("Beta#0");
    prompt.answers = {true};
    ws.sync();
    QCOMPARE(window.windowTitle(), ws.base() + " [sync error]");
    QCOMPARE(settings.changed_id, QStringList{"Beta mine#0"});
    const QStringList boxes = prompt.lines();
    QCOMPARE(boxes.size(), 3);
    QVERIFY2(boxes[0].startsWith("critical | Error !  |  Ошибка синхронизация. Код ошибки:1\n"),
             qPrintable(boxes[0]));
    QVERIFY(boxes[1].contains("Файл data/db.xml"));
    QVERIFY2(boxes[2].startsWith("critical | Error in XML"), qPrintable(boxes[2]));
    const QByteArray conflicted = Workspace::read(mine + "/db.xml");
    QVERIFY(conflicted.contains("<<<<<<< ") && conflicted.contains("Beta mine") &&
            conflicted.contains("Beta theirs"));

    // Mended by hand and reloaded, the next run commits the merge and pushes it.
    const QByteArray mended = fourNotes("Alpha theirs", "Beta mine", "Delta mine");
    ws.write("data/db.xml", mended);
    ws.action("reloadAction")->trigger();
    prompt.shown.clear();
    ws.sync();
    QCOMPARE(prompt.lines(), QStringList());
    QCOMPARE(window.windowTitle(), ws.base() + " [synced]");
    QVERIFY(settings.changed_id.isEmpty());
    QVERIFY(git(theirs, {"pull", "-q", "--no-rebase"}));
    QCOMPARE(Workspace::read(theirs + "/db.xml"), mended);

    // The note history is this computer's: git does not see it.
    QVERIFY(QFile::exists(mine + "/db.xml-history"));
    QProcess status;
    status.setWorkingDirectory(mine);
    status.start("git", {"status", "--porcelain"});
    QVERIFY(status.waitForFinished());
    const QByteArray untracked = status.readAllStandardOutput();
    QVERIFY2(!untracked.contains("history"), untracked.constData());
}

// Both computers change one note and each adds one; the sample script, finding the merge
// program on the PATH, has git merge the file note by note: the run succeeds, the log tells
// of the conflict copy, the window takes the merged tree, and after the other computer's next
// run both clones hold the same file.
void TestSync::sampleScriptMergesNoteByNote()
{
    if (QStandardPaths::findExecutable("git").isEmpty())
        QSKIP("git is not installed");
    qputenv("KBK_DATABASE", "db.xml");
    useOwnGit();
    useMergeProgram();

    SyncWorkspace ws;
    ScriptedPrompt prompt;
    const QString mine = ws.path("data");
    const QString theirs = ws.path("theirs");
    QFile sample(KBK_TEST_DATA "/../../examples/sync/sync.bat");
    QVERIFY(sample.open(QIODevice::ReadOnly));
    const QByteArray script = sample.readAll();
    MainWindow* started = startOnClone(ws, script);
    QVERIFY(started);
    MainWindow& window = *started;
    ws.write("theirs/sync.bat", script);
    auto syncTheirs = [&] { return syncOtherComputer(theirs); };

    QByteArray other = fourNotes("Alpha", "Beta theirs", "Delta");
    other.replace("</task>\n",
                  "    <task name=\"Epsilon\" id=\"Epsilon\" flags=\"5\"/>\n</task>\n");
    ws.write("theirs/db.xml", other);
    QVERIFY(syncTheirs());

    ws.select("Beta#0");
    QTextBrowser* edit = window.editor()->textEdit;
    edit->moveCursor(QTextCursor::End);
    QTest::keyClicks(edit, " mine");
    prompt.answers = {true, true};
    ws.sync();
    QCOMPARE(window.windowTitle(), ws.base() + " [synced]");
    QCOMPARE(prompt.shown.size(), 2);
    QVERIFY(prompt.shown[0].text.startsWith("Файл data/db.xml"));
    const QStringList titles = topTitles(window);
    QCOMPARE(titles.size(), 6);
    QCOMPARE(titles.mid(0, 2), (QStringList{"Alpha", "Beta mine"}));
    QVERIFY2(titles[2].startsWith("Beta theirs (conflict "), qPrintable(titles[2]));
    QCOMPARE(titles.mid(3), (QStringList{"Gamma", "Delta", "Epsilon"}));
    const QString log = QString::fromUtf8(ws.log());
    QVERIFY2(log.contains("kestrelbook-merge: merged db.xml note by note: notes 6;") &&
                 log.contains("conflict copies made: 1.") &&
                 log.contains("kestrelbook-merge: conflict copy: " + titles[2] + "\n") &&
                 log.contains("synchronised [DESK7]:Beta mine#0"),
             qPrintable(log));
    // The box names the copy, and its search finds the copy alone.
    QCOMPARE(prompt.shown[1].title, QString("Synchronisation"));
    QVERIFY2(prompt.shown[1].text.contains("Conflict copies made: 1\n\n" + titles[2] + "\n"),
             qPrintable(prompt.shown[1].text));
    QCOMPARE(window.searchField()->text(),
             '"' + titles[2].mid(titles[2].indexOf("(conflict ")) + '"');
    QCOMPARE(ws.status(), QString("1 note matches"));
    window.onClearSearch();
    QCOMPARE(Workspace::read(mine + "/.gitattributes"), QByteArray("/db.xml merge=kestrelbook\n"));

    QVERIFY(syncTheirs());
    const QByteArray merged = Workspace::read(mine + "/db.xml");
    QCOMPARE(Workspace::read(theirs + "/db.xml"), merged);
    prompt.shown.clear();
    ws.sync();
    QCOMPARE(window.windowTitle(), ws.base() + " [synced]");
    QCOMPARE(prompt.lines(), QStringList());
    QCOMPARE(Workspace::read(mine + "/db.xml"), merged);
    QCOMPARE(topTitles(window), titles);

    // The copy opened, a line added below its title and saved keeps its mark and its id, and
    // stays a note of its own through both computers' runs.
    TaskData* copy = window.rootTask()->children[2]->data;
    const QString copyId = copy->id;
    ws.select(copyId + "#0");
    edit->moveCursor(QTextCursor::End);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, "kept");
    ws.action("saveAction")->trigger();
    QCOMPARE(copy->name, titles[2]);
    QCOMPARE(copy->id, copyId);
    ws.sync();
    QCOMPARE(window.windowTitle(), ws.base() + " [synced]");
    QVERIFY(syncTheirs());
    QCOMPARE(Workspace::read(theirs + "/db.xml"), Workspace::read(mine + "/db.xml"));
    QVERIFY(Workspace::read(theirs + "/db.xml")
                .contains("<task name=\"" + titles[2].toUtf8() + "\" id=\"" + copyId.toUtf8() +
                          "\" flags=\"5\" text=\"" + titles[2].toUtf8() + "\nkept\"/>"));
    QCOMPARE(topTitles(window), titles);
}

// Two computers edit different lines of one note, and this one pastes a picture into another:
// after both have run the sample script, the note holds both edits, the picture is on both
// and nothing was copied or marked.
void TestSync::sampleScriptMergesTextsAndPictures()
{
    if (QStandardPaths::findExecutable("git").isEmpty())
        QSKIP("git is not installed");
    qputenv("KBK_DATABASE", "db.xml");
    useOwnGit();
    useMergeProgram();

    SyncWorkspace ws;
    ScriptedPrompt prompt;
    ws.options.insert("img_dir", "data/img");
    const QString mine = ws.path("data");
    const QString theirs = ws.path("theirs");
    QFile sample(KBK_TEST_DATA "/../../examples/sync/sync.bat");
    QVERIFY(sample.open(QIODevice::ReadOnly));
    const QByteArray script = sample.readAll();
    auto journal = [](const QByteArray& lines) {
        return "<task name=\"root\">\n"
               "    <task name=\"Journal\" id=\"Journal\" flags=\"5\" text=\"Journal\n" +
               lines +
               "\"/>\n"
               "    <task name=\"Pictures\" id=\"Pictures\" flags=\"5\" text=\"Pictures\"/>\n"
               "</task>\n";
    };
    MainWindow* started = startOnClone(ws, script, journal("one\ntwo\nthree\nfour"));
    QVERIFY(started);
    MainWindow& window = *started;
    ws.write("theirs/sync.bat", script);
    ws.write("theirs/db.xml", journal("one\ntwo\nthree\nfour\nfive, theirs"));
    QVERIFY(syncOtherComputer(theirs));

    ws.select("Journal#0");
    QTextBrowser* edit = window.editor()->textEdit;
    QTextCursor lineOne(edit->document()->findBlockByNumber(1));
    lineOne.movePosition(QTextCursor::EndOfBlock);
    edit->setTextCursor(lineOne);
    QTest::keyClicks(edit, ", mine");
    ws.select("Pictures#0");
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(picture);
    window.editor()->putImageButton->click();
    const QByteArray pasted = Workspace::read(mine + "/img/Pictures/img0.png");
    QVERIFY(!pasted.isEmpty());

    prompt.answers = {true};
    ws.sync();
    QCOMPARE(window.windowTitle(), ws.base() + " [synced]");
    QCOMPARE(prompt.shown.size(), 1);
    QVERIFY(prompt.shown[0].text.startsWith("Файл data/db.xml"));
    QCOMPARE(topTitles(window), (QStringList{"Journal", "Pictures"}));
    QCOMPARE(window.rootTask()->children[0]->data->text,
             "Journal\none, mine\ntwo\nthree\nfour\nfive, theirs");
    QVERIFY2(ws.log().contains("; merged inside 1 note."), ws.log());

    QVERIFY(syncOtherComputer(theirs));
    const QByteArray merged = Workspace::read(mine + "/db.xml");
    QCOMPARE(Workspace::read(theirs + "/db.xml"), merged);
    QVERIFY(!merged.contains("<<<<<<<") && !merged.contains("(conflict"));
    QVERIFY(merged.contains("![image](Pictures/img0.png)"));
    QCOMPARE(Workspace::read(theirs + "/img/Pictures/img0.png"), pasted);
}

// Pictures between two clones, each synchronised by the sample script alone: a picture changed
// on both computers keeps both, one removed on one computer and changed on the other stays,
// and a picture pasted into a note that the other computer retitled follows its folder.
void TestSync::sampleScriptKeepsPictures()
{
    if (QStandardPaths::findExecutable("git").isEmpty())
        QSKIP("git is not installed");
    qputenv("KBK_DATABASE", "db.xml");
    useOwnGit();
    useMergeProgram();

    Workspace ws;
    QFile sample(KBK_TEST_DATA "/../../examples/sync/sync.bat");
    QVERIFY(sample.open(QIODevice::ReadOnly));
    const QByteArray script = sample.readAll();
    auto database = [](const QByteArray& title, const QByteArray& lines) {
        const QByteArray id = QByteArray(title).replace(' ', '_');
        return "<task name=\"root\">\n    <task name=\"" + title + "\" id=\"" + id +
               "\" flags=\"5\" text=\"" + title + "\n" + lines +
               "\"/>\n    <task name=\"Other\" id=\"Other\" flags=\"5\" text=\"Other\n"
               "![image](Other/img0.png)\n![image](Other/img1.png)\"/>\n</task>\n";
    };
    // Pictures hold a zero byte, as every PNG does, so that git takes them for binary files.
    auto picture = [](const char* text) { return QByteArray(text) + '\0'; };
    const QString top = QDir::currentPath();
    ws.write("one/db.xml", database("Plan", "![image](Plan/img0.png)\none\ntwo"));
    ws.write("one/sync.bat", script);
    ws.write("one/img/Plan/img0.png", picture("plan"));
    ws.write("one/img/Other/img0.png", picture("other"));
    ws.write("one/img/Other/img1.png", picture("other 1"));
    QVERIFY(git(top, {"init", "-q", "--bare", "remote.git"}));
    QVERIFY(git(ws.path("one"), {"init", "-q"}));
    QVERIFY(git(ws.path("one"), {"add", "db.xml", "img"}));
    QVERIFY(git(ws.path("one"), {"commit", "-q", "-m", "start"}));
    QVERIFY(git(ws.path("one"), {"remote", "add", "origin", ws.path("remote.git")}));
    QVERIFY(git(ws.path("one"), {"push", "-q", "-u", "origin", "HEAD"}));
    QVERIFY(git(top, {"clone", "-q", "remote.git", "two"}));
    ws.write("two/sync.bat", script);

    // One retitles Plan, which moves its folder, changes a picture and removes another.
    ws.write("one/db.xml", database("Plan 2", "![image](Plan_2/img0.png)\none\ntwo"));
    QVERIFY(QDir(top).rename("one/img/Plan", "one/img/Plan_2"));
    ws.write("one/img/Other/img0.png", picture("other, one"));
    QVERIFY(QFile::remove(ws.path("one/img/Other/img1.png")));
    QVERIFY(syncOtherComputer(ws.path("one")));
    // Two pastes into Plan below its last line and changes both pictures of Other.
    ws.write("two/db.xml",
             database("Plan", "![image](Plan/img0.png)\none\ntwo\n![image](Plan/img1.png)"));
    ws.write("two/img/Plan/img1.png", picture("plan 1"));
    ws.write("two/img/Other/img0.png", picture("other, two"));
    ws.write("two/img/Other/img1.png", picture("other 1, two"));
    QVERIFY(syncOtherComputer(ws.path("two")));
    QVERIFY(syncOtherComputer(ws.path("one")));

    const QByteArray merged =
        database("Plan 2", "![image](Plan_2/img0.png)\none\ntwo\n![image](Plan_2/img1.png)");
    const QMap<QString, QByteArray> pictures{
        {"Other/img0.png", picture("other, two")},
        {"Other/img0-from-other-computer.png", picture("other, one")},
        {"Other/img1.png", picture("other 1, two")},
        {"Plan_2/img0.png", picture("plan")},
        {"Plan_2/img1.png", picture("plan 1")}};
    for (const QString clone : {"one", "two"}) {
        QCOMPARE(Workspace::read(ws.path(clone + "/db.xml")), merged);
        QMap<QString, QByteArray> found;
        QDirIterator files(ws.path(clone + "/img"), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            found.insert(QDir(ws.path(clone + "/img")).relativeFilePath(path),
                         Workspace::read(path));
        }
        QCOMPARE(found, pictures);
    }
}

// One line added to one note's text on both computers. Without the note-by-note merge the
// sample script does nothing and says why; with KBK_MERGE set empty git merges the lines, which
// leaves its markers inside the note's text, and the reader refuses the file, naming the line.
void TestSync::sampleScriptWithoutMergeProgram()
{
    if (QStandardPaths::findExecutable("git").isEmpty())
        QSKIP("git is not installed");
    qputenv("KBK_DATABASE", "db.xml");
    useOwnGit();
    qunsetenv("KBK_MERGE");
    qputenv("PATH", pathWithoutMergeProgram());

    SyncWorkspace ws;
    ScriptedPrompt prompt;
    const QString mine = ws.path("data");
    const QString theirs = ws.path("theirs");
    QFile sample(KBK_TEST_DATA "/../../examples/sync/sync.bat");
    QVERIFY(sample.open(QIODevice::ReadOnly));
    MainWindow* started = startOnClone(ws, sample.readAll(), withBetaText("Beta\nfirst"));
    QVERIFY(started);
    MainWindow& window = *started;
    ws.write("theirs/db.xml", withBetaText("Beta\nfirst\ntheirs"));
    QVERIFY(git(theirs, {"commit", "-q", "-am", "theirs"}) && git(theirs, {"push", "-q"}));

    ws.select("Beta#0");
    QTextBrowser* edit = window.editor()->textEdit;
    edit->moveCursor(QTextCursor::End);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, "mine");
    ws.sync();
    QCOMPARE(window.windowTitle(), ws.base() + " [sync error]");
    QCOMPARE(prompt.shown.size(), 1);
    const QString refusal = prompt.shown[0].text;
    QVERIFY2(refusal.startsWith(" Ошибка синхронизация. Код ошибки:5\nkestrelbook-merge was not "
                                "found") &&
                 refusal.contains("set KBK_MERGE= (empty)"),
             qPrintable(refusal));
    // Nothing was committed, pulled or registered.
    QVERIFY(git(mine, {"diff", "--quiet", "HEAD@{upstream}", "HEAD"}));
    QCOMPARE(Workspace::read(mine + "/db.xml"), withBetaText("Beta\nfirst\nmine"));
    QVERIFY(!QFile::exists(mine + "/.gitattributes"));

    qputenv("KBK_MERGE", "");
    prompt.shown.clear();
    prompt.answers = {true};
    ws.sync();
    QCOMPARE(window.windowTitle(), ws.base() + " [sync error]");
    const QByteArray conflicted = Workspace::read(mine + "/db.xml");
    const QList<QByteArray> lines = conflicted.split('\n');
    const int markerLine = int(lines.indexOf("<<<<<<< HEAD")) + 1;
    QVERIFY2(markerLine > 2 && conflicted.contains("\nmine") && conflicted.contains("\ntheirs"),
             conflicted);
    const QStringList boxes = prompt.lines();
    QCOMPARE(boxes.size(), 3);
    QVERIFY2(boxes[0].contains("Код ошибки:1\nKBK_MERGE is set empty: git merges db.xml line by "
                               "line\n"),
             qPrintable(boxes[0]));
    QVERIFY(boxes[1].contains("Файл data/db.xml"));
    QCOMPARE(boxes[2], "critical | Error in XML | Line " + QString::number(markerLine) +
                           " of data/db.xml starts with a merge conflict marker: a merge by "
                           "lines left both sides in the file, and nothing was loaded.\nMend "
                           "the conflict by looking for '<<<<<<< HEAD' in the XML, then "
                           "reload.");
    QCOMPARE(topTitles(window), QStringList());
    // Nothing saved over it.
    ws.action("saveAction")->trigger();
    QCOMPARE(Workspace::read(mine + "/db.xml"), conflicted);
}

// After a run whose merge made conflict copies, and once the tree holds them, a box names
// them and offers a search that finds them.
void TestSync::conflictCopiesNamed_data()
{
    QTest::addColumn<QList<bool>>("answers"); // take the merged file, search
    QTest::addColumn<bool>("offered");
    QTest::addColumn<QString>("searched");

    QTest::newRow("taken, searched")
        << QList<bool>{true, true} << true << "\"(conflict 2024.05.01 10:00:00)\"";
    QTest::newRow("taken, not searched") << QList<bool>{true, false} << true << "";
    QTest::newRow("not taken: no copies to find") << QList<bool>{false} << false << "";
}

void TestSync::conflictCopiesNamed()
{
    QFETCH(QList<bool>, answers);
    QFETCH(bool, offered);
    QFETCH(QString, searched);

    const QString copy = "Gamma (conflict 2024.05.01 10:00:00)";
    SyncWorkspace ws;
    ScriptedPrompt prompt;
    QByteArray merged = database;
    merged.replace("</task>\n", "    <task name=\"" + copy.toUtf8() +
                                    "\" id=\"Gamma_(conflict_2024.05.01_10:00:00)\" "
                                    "flags=\"5\"/>\n</task>\n");
    ws.write("data/merged.xml", merged);
    // The old date makes the change visible however quickly the script runs.
    MainWindow& window = ws.start("cp merged.xml db.xml && touch -t 200101010000 db.xml\n"
                                  "echo 'kestrelbook-merge: merged db.xml note by note: notes 3.'\n"
                                  "echo 'kestrelbook-merge: conflict copy: " +
                                  copy.toUtf8() + "'\n");
    prompt.answers = answers;
    ws.sync();

    QCOMPARE(prompt.shown.size(), offered ? 2 : 1);
    QVERIFY(prompt.shown[0].text.startsWith("Файл data/db.xml"));
    if (offered) {
        QCOMPARE(prompt.shown[1].icon, prompt::Icon::Question);
        QVERIFY2(prompt.shown[1].text.contains("Conflict copies made: 1\n\n" + copy + "\n"),
                 qPrintable(prompt.shown[1].text));
    }
    QCOMPARE(window.searchField()->text(), searched);
    if (!searched.isEmpty()) {
        QCOMPARE(ws.status(), QString("1 note matches"));
        QCOMPARE(window.proxy()->rowCount(), 1);
    }
}

void TestSync::conflictCopiesInOutput_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("copies");
    QTest::addColumn<QString>("searched");

    const QString a = "A (conflict 2024.05.01 10:00:00)";
    const QString b = "B (conflict 2024.05.01 10:00:00)";
    QTest::newRow("none") << "Auto-merging db.xml\nsynchronised [DESK7]:\n"
                          << QStringList() << "(conflict";
    QTest::newRow("one merge, among git's lines, with CR LF")
        << "Auto-merging db.xml\r\nkestrelbook-merge: conflict copies made: 2. ...\r\n"
           "kestrelbook-merge: conflict copy: " +
               a +
               "\r\n  kestrelbook-merge: conflict copy: indented\r\n"
               "kestrelbook-merge: conflict copy: " +
               b + "\r\n"
        << QStringList{a, b} << "\"(conflict 2024.05.01 10:00:00)\"";
    QTest::newRow("two dates")
        << "kestrelbook-merge: conflict copy: " + a +
               "\nkestrelbook-merge: conflict copy: C (conflict 2024.05.02 09:00:00)\n"
        << QStringList{a, "C (conflict 2024.05.02 09:00:00)"} << "(conflict";
}

// What the window picks out of a run's output.
void TestSync::conflictCopiesInOutput()
{
    QFETCH(QString, output);
    QFETCH(QStringList, copies);
    QFETCH(QString, searched);
    QCOMPARE(syncscript::conflictCopies(output), copies);
    QCOMPARE(syncscript::conflictSearchText(copies), searched);
}

// The script would work on the old file and the ids would be emptied for a run that never saw
// the tree.
void TestSync::noRunWithoutSave()
{
    SyncWorkspace ws;
    ScriptedPrompt prompt;
    MainWindow& window = ws.start("touch ran\n");
    filefaults::failNthStep(3); // the sync of the backup
    ws.sync();
    filefaults::failNthStep(0);

    QCOMPARE(prompt.shown.size(), 1);
    QCOMPARE(prompt.shown[0].title, QString("Save failed"));
    QVERIFY(!QFile::exists(ws.path("data/ran")));
    QVERIFY(!QFile::exists(ws.path("kbk.log")));
    QCOMPARE(settings.changed_id, twoIds);
    QCOMPARE(window.windowTitle(), ws.base());
    QCOMPARE(ws.status(),
             QString("Synchronisation failed: the tree could not be saved, so the script did "
                     "not run"));
    QVERIFY(!ws.timersBlocked());
}

void TestSync::scriptUnreadable()
{
#ifdef Q_OS_UNIX
    if (geteuid() == 0)
        QSKIP("root reads every file");
#endif
    SyncWorkspace ws;
    ScriptedPrompt prompt;
    ws.start("exit 0\n");
    QVERIFY(QFile::setPermissions(ws.path("data/sync.bat"), QFileDevice::WriteOwner));
    ws.sync();
    QCOMPARE(prompt.lines(),
             QStringList{"critical | Sync error !  |  Cannot run " + ws.folder() + "/sync.bat\n"});
    QCOMPARE(settings.changed_id, twoIds);
    QVERIFY(!QFile::exists(ws.path("kbk.log")));
}

// 2 MB of output: the box shows its end and where the rest is; the log has all of it.
void TestSync::longOutput()
{
    SyncWorkspace ws;
    ScriptedPrompt prompt;
    ws.start("head -c 2000000 /dev/zero | tr '\\0' x; echo; echo the last line; exit 2\n");
    ws.sync();

    const QString output = QString(2000000, 'x') + "\nthe last line\n";
    QVERIFY(ws.log().endsWith(output.toUtf8()));
    QCOMPARE(prompt.shown.size(), 1);
    const QString text = prompt.shown[0].text;
    QVERIFY2(text.size() < syncscript::shownOutputLength + 200, qPrintable(text.left(300)));
    const QString shown = syncscript::shownOutput(output);
    QVERIFY(shown.startsWith("[... the first " + QString::number(output.size() - 3000) +
                             " characters are left out; the whole output is in kbk.log]\n"));
    QVERIFY(shown.endsWith(output.right(3000)));
    QCOMPARE(prompt.lines(), QStringList{errorBox(2, shown)});
}

// A script that reads its input gets the end of it at once, rather than waiting for ever.
void TestSync::inputClosed()
{
    SyncWorkspace ws;
    ScriptedPrompt prompt;
    ws.start("timeout 20 head -c 1 > /dev/null; echo \"read:$?\"\n");
    ws.sync();
    QCOMPARE(prompt.lines(), QStringList());
    QVERIFY2(ws.log().endsWith("]read:0\n"), ws.log());
}

void TestSync::argumentTooLong()
{
    QStringList ids;
    for (int i = 0; i < 40000; ++i)
        ids << QString("note%1#0").arg(i, 6, 10, QChar('0'));
    SyncWorkspace ws;
    ScriptedPrompt prompt;
    ws.start("touch ran\n", ids);
    ws.sync();

    QCOMPARE(prompt.shown.size(), 1);
    QCOMPARE(prompt.shown[0].title, QString("Sync error ! "));
    QVERIFY2(prompt.shown[0].text.contains("40000 changed items, is longer than this system "
                                           "passes to a program"),
             qPrintable(prompt.shown[0].text));
    QVERIFY(!QFile::exists(ws.path("data/ran")));
    QCOMPARE(settings.changed_id, ids);
    // A list the system takes still goes to the script whole.
    QVERIFY(!syncscript::argumentTooLong(ws.folder() + "/sync.bat",
                                         syncscript::argument("DESK7", ids.mid(0, 1000))));
}

QTEST_MAIN(TestSync)
#include "tst_sync.moc"
