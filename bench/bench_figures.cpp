// The figures of bench/figures.py: each of the program's costs on a large database, timed side
// by side with the floor that the libraries underneath set for the same work.
//
//     bench_figures MODE DATABASE [RUNS]
//
// Every timed figure is the median of RUNS runs (5 by default), a figure and its floor taking
// turns, so that a load on the machine falls on both alike. Each result is one line
// "FIG name value" on standard output. The modes:
//
//     xml       readXml and writeXml, with their floors
//     window    in the main window: full save after one edit, search keystrokes, repaint with
//               and without the time columns, '*' on the branch nearest to 6,000 items,
//               the first search after expanding the widest parent
//     undo      in the main window: the remove command on the top-level branch nearest to 6,000
//               items and on the largest one, then undo and redo of each
//     stall     in the main window: the longest gap between ticks of a 5 ms timer during an
//               auto-save and during a full save after one edit, and each one's own time; the
//               same gap during a full save after a tree command
//     start     starts the main window in the current folder (kbk.ini) and stops once it is
//               shown and filled: figures.py times the whole process
//     start-save   as start, then saves twice after an edit each time (for the peak memory)
//     floor     the start floor as a whole process: the file read and turned from UTF-8 into
//               one QString

#include "comparereaders.h"
#include "itemview.h"
#include "mainwindow.h"
#include "proxymodel.h"
#include "settings.h"
#include "task.h"
#include "taskmodel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QWindow>

#include <tinyxml2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace
{

int runs = 5;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void print(const char* name, double value)
{
    std::printf("FIG %s %.4f\n", name, value);
    std::fflush(stdout);
}

// Milliseconds of one call of the work; the setup before it is not timed. With KBK_BENCH_CPU
// set, the process's processor time rather than the time on the clock: on a machine that others
// load, the clock times them too.
double timeOnce(const std::function<void()>& work)
{
    static const bool cpu = qEnvironmentVariableIsSet("KBK_BENCH_CPU");
    if (cpu) {
        timespec start{}, end{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
        work();
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
        return double(end.tv_sec - start.tv_sec) * 1e3 + double(end.tv_nsec - start.tv_nsec) / 1e6;
    }
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The allocator keeps what an untimed teardown freed in lists that it sorts out at the next
// large request; that is done here, so that the timed work does not pay for what came before it.
void settleHeap()
{
    void* volatile block = std::malloc(1 << 20);
    std::free(block);
}

// Runs each figure's work in turn, RUNS times, and prints the medians.
void sideBySide(const std::vector<std::pair<const char*, std::function<double()>>>& figures)
{
    std::vector<std::vector<double>> times(figures.size());
    for (int run = 0; run < runs; ++run)
        for (size_t i = 0; i < figures.size(); ++i)
            times[i].push_back(figures[i].second());
    for (size_t i = 0; i < figures.size(); ++i)
        print(figures[i].first, median(times[i]));
}

// The floor of a read: the file's bytes from the disk (the page cache, as a rule) and all of
// them turned from UTF-8 into one QString, which is at least what turning its texts into the
// notes' strings costs.
struct PlainNode {
    QString text;
};

bool floorRead(const QString& path, PlainNode& root)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray bytes = file.readAll();
    root.text = QString::fromUtf8(bytes);
    return !bytes.isEmpty();
}

struct Tree {
    Tree() : root(new Task("root", 0, 0)), model(new TaskModel(root)) {}
    ~Tree()
    {
        delete model;
        delete root;
        resetTaskGlobals();
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;
    Task* root;
    TaskModel* model;
};

int xmlFigures(const QString& database)
{
    QTemporaryDir scratch;
    const QString written = scratch.filePath("written.xml");
    const QByteArray floorPath = QFile::encodeName(scratch.filePath("floor.xml"));
    settings.database = database;

    // The floor of a write: the parser's own save of the document it loaded.
    tinyxml2::XMLDocument loaded(true, tinyxml2::PRESERVE_WHITESPACE);
    if (loaded.LoadFile(QFile::encodeName(database).constData()) != tinyxml2::XML_SUCCESS)
        return 1;
    auto tree = std::make_unique<Tree>();
    if (!tree->model->readXml(settings.database))
        return 1;

    sideBySide({
        {"read_floor",
         [&] {
             auto plain = std::make_unique<PlainNode>();
             settleHeap();
             const double ms = timeOnce([&] { floorRead(database, *plain); });
             plain.reset();
             return ms;
         }},
        {"read",
         [&] {
             tree.reset();
             tree = std::make_unique<Tree>();
             settleHeap();
             return timeOnce([&] { tree->model->readXml(settings.database); });
         }},
        // The reader the program had before: tinyxml2's document, then the tree from it.
        {"read_before",
         [&] {
             tree.reset();
             tree = std::make_unique<Tree>();
             settleHeap();
             return timeOnce([&] { legacyReadXml(*tree->model, settings.database, nullptr); });
         }},
        {"write_floor", [&] { return timeOnce([&] { loaded.SaveFile(floorPath.constData()); }); }},
        {"write", [&] { return timeOnce([&] { tree->model->writeXml(written); }); }},
        {"tobytes", [&] { return timeOnce([&] { tree->model->toXml(); }); }},
    });
    QFile a(written);
    QFile b(database);
    a.open(QIODevice::ReadOnly);
    b.open(QIODevice::ReadOnly);
    print("write_identical", a.readAll() == b.readAll() ? 1 : 0);
    print("notes", double(itemsById.size()));
    return 0;
}

// A workspace of its own in the current folder, with a copy of the database.
bool makeWorkspace(const QString& database)
{
    resetSettings();
    QFile::remove("db.xml");
    if (!QFile::copy(database, "db.xml") || !QDir().mkpath("img"))
        return false;
    QFile("sync.bat").open(QIODevice::WriteOnly);
    QFile document("settings.json");
    document.open(QIODevice::WriteOnly);
    document.write(R"({"current": {"database": "db.xml", "img_dir": "img", "watch_period": 0,
        "auto_save_period": 0, "auto_sync_period": 0, "sync_script": "sync.bat"}})");
    document.close();
    QFile last("kbk.ini");
    last.open(QIODevice::WriteOnly);
    last.write("settings.json");
    return true;
}

// Lets the window do what it left to the event loop: layouts, coalesced work, paints.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

QAction* findAction(MainWindow* window, const QString& text)
{
    for (QAction* action : window->findChildren<QAction*>())
        if (action->text() == text)
            return action;
    return nullptr;
}

void setChecked(MainWindow* window, const QString& text, bool on)
{
    QAction* action = findAction(window, text);
    if (action && action->isChecked() != on)
        action->trigger();
    settle();
}

// Both time columns switched on and off again, each switch with the view brought up to date.
double switchColumns(MainWindow* window)
{
    return timeOnce([&] {
        for (const bool on : {true, false}) {
            setChecked(window, "Show planned time", on);
            setChecked(window, "Show elapsed time", on);
        }
    });
}

qsizetype subtreeSize(const Task* item)
{
    qsizetype n = 1;
    for (const Task* c : item->children)
        n += subtreeSize(c);
    return n;
}

// One keystroke in the search field, with the view brought up to date.
double keystroke(MainWindow* window, const QString& text)
{
    return timeOnce([&] {
        window->searchField()->setText(text);
        window->onSearchEdited();
        settle();
    });
}

// The window on a copy of the database in the workspace, shown and settled; none when the tree
// could not be read.
std::unique_ptr<MainWindow> openWindow(const QTemporaryDir& workspace, const QString& database)
{
    QDir::setCurrent(workspace.path());
    if (!makeWorkspace(database))
        return nullptr;
    auto window = std::make_unique<MainWindow>();
    if (!window->taskModel()->isLoaded())
        return nullptr;
    window->show();
    settle();
    return window;
}

void editFirstNote(MainWindow* window)
{
    window->tree()->setCurrentIndex(window->tree()->model()->index(0, 0));
    QTextBrowser* text = window->editor()->textEdit;
    text->moveCursor(QTextCursor::End);
    text->insertPlainText("x");
}

int windowFigures(const QString& database, bool quick)
{
    QTemporaryDir workspace;
    const std::unique_ptr<MainWindow> window = openWindow(workspace, database);
    if (!window)
        return 1;
    MyTreeView* tree = window->tree();
    const QString floorPath = workspace.filePath("floor.xml");

    if (!quick)
        sideBySide({
            {"save_floor",
             [&] {
                 return timeOnce([&] {
                     tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
                     doc.LoadFile("db.xml");
                     doc.SaveFile(QFile::encodeName(floorPath).constData());
                 });
             }},
            {"save",
             [&] {
                 editFirstNote(window.get());
                 return timeOnce([&] { window->onSaveXml(); });
             }},
        });

    // Typing a word that nothing holds and one that many notes hold, a keystroke at a time,
    // then emptying the field.
    const QStringList words = {"zqx", "report"};
    std::vector<std::vector<double>> typed;
    for (int run = 0; run < runs; ++run) {
        int k = 0;
        for (const QString& word : words) {
            for (int n = 1; n <= word.size(); ++n, ++k) {
                if (size_t(k) >= typed.size())
                    typed.emplace_back();
                typed[k].push_back(keystroke(window.get(), word.left(n)));
            }
            if (size_t(k) >= typed.size())
                typed.emplace_back();
            typed[k++].push_back(keystroke(window.get(), QString()));
        }
    }
    double worst = 0;
    int k = 0;
    for (const QString& word : words) {
        for (int n = 1; n <= word.size(); ++n)
            worst = std::max(worst, median(typed[k++]));
        print(("search_clear_after_" + word).toLatin1().constData(), median(typed[k++]));
    }
    print("search_keystroke", worst);
    print("search_first_keystroke", median(typed[0]));

    // Typing three words a keystroke at a time: the notes that hold all of them, then those
    // that hold two and not the third.
    const QStringList texts = {"report budget meeting", "report budget -draft"};
    std::vector<std::vector<double>> wordsTyped;
    for (int run = 0; run < runs; ++run) {
        int k = 0;
        for (const QString& text : texts) {
            for (int n = 1; n <= text.size(); ++n, ++k) {
                if (size_t(k) >= wordsTyped.size())
                    wordsTyped.emplace_back();
                wordsTyped[k].push_back(keystroke(window.get(), text.left(n)));
            }
            keystroke(window.get(), QString());
        }
    }
    k = 0;
    for (const QString& text : texts) {
        double worstOfText = 0;
        for (int n = 1; n <= text.size(); ++n)
            worstOfText = std::max(worstOfText, median(wordsTyped[k++]));
        print(text.startsWith("report budget -") ? "search_words_exclusion_keystroke"
                                                 : "search_words_keystroke",
              worstOfText);
    }

    // Repaints of the rows shown when everything is collapsed.
    tree->collapseAll();
    settle();
    auto repaint = [&] {
        return timeOnce([&] {
                   for (int i = 0; i < 10; ++i)
                       tree->viewport()->repaint();
               }) /
               10;
    };
    sideBySide({
        {"repaint_title",
         [&] {
             setChecked(window.get(), "Show planned time", false);
             setChecked(window.get(), "Show elapsed time", false);
             return repaint();
         }},
        {"repaint_columns",
         [&] {
             setChecked(window.get(), "Show planned time", true);
             setChecked(window.get(), "Show elapsed time", true);
             return repaint();
         }},
    });
    // After an edit the sums are worked out again on the next paint.
    sideBySide({{"repaint_columns_after_edit", [&] {
                     window->taskModel()->setData(window->taskModel()->index(0, 1), "7",
                                                  Qt::EditRole);
                     return timeOnce([&] { tree->viewport()->repaint(); });
                 }}});
    setChecked(window.get(), "Show planned time", false);
    setChecked(window.get(), "Show elapsed time", false);
    sideBySide({{"switch_columns", [&] { return switchColumns(window.get()); }}});

    Task* root = window->rootTask();
    if (!quick) {
        // '*' on the top-level branch whose size is nearest to 6,000 items.
        int best = -1;
        qsizetype bestSize = 0;
        for (int i = 0; i < root->children.size(); ++i) {
            const qsizetype size = subtreeSize(root->children.at(i));
            if (best < 0 || std::llabs(size - 6000) < std::llabs(bestSize - 6000)) {
                best = i;
                bestSize = size;
            }
        }
        print("star_items", double(bestSize));
        // Each run can take minutes where '*' is slow; KBK_STAR_RUNS may ask for fewer.
        const int allRuns = runs;
        if (const char* starRuns = std::getenv("KBK_STAR_RUNS"))
            runs = std::max(1, std::min(runs, std::atoi(starRuns)));
        sideBySide({{"star", [&] {
                         tree->collapseAll();
                         settle();
                         tree->setCurrentIndex(tree->model()->index(best, 0));
                         settle();
                         return timeOnce([&] {
                             QKeyEvent press(QEvent::KeyPress, Qt::Key_Asterisk, Qt::NoModifier,
                                             "*");
                             QApplication::sendEvent(tree, &press);
                             settle();
                         });
                     }}});
        runs = allRuns;
        tree->collapseAll();
        settle();
    }

    // The widest parent expanded, then the first keystroke of a search.
    const Task* widest = root;
    QList<const Task*> pending{root};
    while (!pending.isEmpty()) {
        const Task* item = pending.takeLast();
        if (item->children.size() > widest->children.size())
            widest = item;
        for (const Task* c : item->children)
            pending.append(c);
    }
    print("widest_rows", double(widest->children.size()));
    std::vector<double> expandTimes;
    std::vector<double> searchTimes;
    for (int run = 0; run < runs; ++run) {
        keystroke(window.get(), QString());
        tree->collapseAll();
        settle();
        expandTimes.push_back(timeOnce([&] {
            for (QModelIndex up =
                     window->proxy()->mapFromSource(window->taskModel()->indexOfTask(widest));
                 up.isValid(); up = up.parent())
                tree->expand(up);
            settle();
        }));
        searchTimes.push_back(keystroke(window.get(), "z"));
    }
    keystroke(window.get(), QString());
    sideBySide({{"switch_columns_expanded", [&] { return switchColumns(window.get()); }}});
    print("expand_widest", median(expandTimes));
    print("search_after_expand", median(searchTimes));
    print("notes", double(itemsById.size()));
    std::fflush(stdout);
    // The exit sequence would save; the figures are taken.
    std::_Exit(0);
}

// Removes the branch in the window, then undoes and redoes the removal, RUNS times each, and
// prints the medians under the prefix.
void removeUndoRedo(MainWindow* window, Task* branch, const char* prefix)
{
    QAction* remove = window->findChild<QAction*>("removeAction");
    QAction* undo = window->findChild<QAction*>("undoTreeAction");
    QAction* redo = window->findChild<QAction*>("redoTreeAction");
    std::vector<double> removals, undos, redos;
    for (int run = 0; run < runs; ++run) {
        window->tree()->setCurrentIndex(
            window->proxy()->mapFromSource(window->taskModel()->indexOfTask(branch)));
        settle();
        removals.push_back(timeOnce([&] {
            remove->trigger();
            settle();
        }));
        undos.push_back(timeOnce([&] {
            undo->trigger();
            settle();
        }));
        redos.push_back(timeOnce([&] {
            redo->trigger();
            settle();
        }));
        undo->trigger();
        settle();
    }
    const QByteArray name(prefix);
    print((name + "_items").constData(), double(subtreeSize(branch)));
    print((name + "_remove").constData(), median(removals));
    print((name + "_undo").constData(), median(undos));
    print((name + "_redo").constData(), median(redos));
}

int undoFigures(const QString& database)
{
    QTemporaryDir workspace;
    const std::unique_ptr<MainWindow> window = openWindow(workspace, database);
    if (!window)
        return 1;
    const QList<Task*>& top = window->rootTask()->children;
    Task* nearest = nullptr;
    Task* largest = nullptr;
    for (Task* branch : top) {
        const qsizetype size = subtreeSize(branch);
        if (!nearest || std::llabs(size - 6000) < std::llabs(subtreeSize(nearest) - 6000))
            nearest = branch;
        if (!largest || size > subtreeSize(largest))
            largest = branch;
    }
    if (!nearest)
        return 1;
    removeUndoRedo(window.get(), nearest, "branch6k");
    removeUndoRedo(window.get(), largest, "largest");
    std::fflush(stdout);
    // The exit sequence would save; the figures are taken.
    std::_Exit(0);
}

// Lets the event loop run for a while, as the window does between a user's actions.
void runEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The longest gap between ticks of a 5 ms timer while the work runs, and the work's own time,
// in milliseconds: how long a user typing meanwhile would wait for the window.
std::pair<double, double> stallOf(const std::function<void()>& work)
{
    QElapsedTimer clock;
    qint64 last = -1;
    qint64 worst = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0)
            worst = std::max(worst, now - last);
        last = now;
    });
    clock.start();
    ticker.start();
    runEventLoop(50);
    const qint64 begin = clock.nsecsElapsed();
    work();
    const qint64 end = clock.nsecsElapsed();
    // The first tick after the work closes the gap that the work's end left open.
    runEventLoop(50);
    return {double(worst) / 1e6, double(end - begin) / 1e6};
}

int stallFigures(const QString& database)
{
    QTemporaryDir workspace;
    const std::unique_ptr<MainWindow> window = openWindow(workspace, database);
    if (!window)
        return 1;
    QAction* insertNote = window->findChild<QAction*>("insertNoteAction");
    std::vector<double> autoSaveStall, autoSaveTime, saveStall, saveTime, commandStall;
    for (int run = 0; run < runs; ++run) {
        editFirstNote(window.get());
        auto [stall, time] = stallOf([&] { window->onSaveTmp(); });
        autoSaveStall.push_back(stall);
        autoSaveTime.push_back(time);
        editFirstNote(window.get());
        std::tie(stall, time) = stallOf([&] { window->onSaveXml(); });
        saveStall.push_back(stall);
        saveTime.push_back(time);
        // After a command the save takes the whole tree again, not only the notes' values.
        insertNote->trigger();
        settle();
        commandStall.push_back(stallOf([&] { window->onSaveXml(); }).first);
    }
    print("autosave_stall", median(autoSaveStall));
    print("autosave_time", median(autoSaveTime));
    print("save_stall", median(saveStall));
    print("save_time", median(saveTime));
    print("save_after_command_stall", median(commandStall));
    std::fflush(stdout);
    // The exit sequence would save; the figures are taken.
    std::_Exit(0);
}

int startWindow(int saves)
{
    auto* window = new MainWindow();
    if (!window->taskModel()->isLoaded())
        return 1;
    window->show();
    // Shown and filled: exposed, laid out and painted.
    QElapsedTimer waited;
    waited.start();
    while (!(window->windowHandle() && window->windowHandle()->isExposed()) &&
           waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    settle();
    window->tree()->viewport()->repaint();
    for (int i = 0; i < saves; ++i) {
        editFirstNote(window);
        window->onSaveXml();
    }
    std::fflush(stdout);
    std::_Exit(0);
}

void quietDebug(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: %s xml|window|window-quick DATABASE [RUNS]\n"
                     "       %s start|start-save|floor [DATABASE]\n",
                     argv[0], argv[0]);
        return 2;
    }
    qInstallMessageHandler(quietDebug);
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString database =
        argc > 2 ? QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath() : QString();
    if (argc > 3)
        runs = std::max(1, std::atoi(argv[3]));

    if (mode == "floor") {
        PlainNode root;
        if (!floorRead(database.isEmpty() ? QString("db.xml") : database, root))
            return 1;
        std::_Exit(0);
    }
    if (mode == "xml") {
        QCoreApplication app(argc, argv);
        return xmlFigures(database);
    }
    QApplication app(argc, argv);
    if (mode == "start" || mode == "start-save")
        return startWindow(mode == "start" ? 0 : 2);
    if (mode == "undo")
        return undoFigures(database);
    if (mode == "stall")
        return stallFigures(database);
    if (mode == "window" || mode == "window-quick")
        return windowFigures(database, mode == "window-quick");
    std::fprintf(stderr, "unknown mode %s\n", argv[1]);
    return 2;
}
