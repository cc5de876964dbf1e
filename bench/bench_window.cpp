// Times what a user waits for in the window on a large database: a full save after one edit,
// a quiet watch, one keystroke in the search field, and a reload.
//
//     bench_window [benchmark options] DATABASE    (or KBK_BENCH_DB=DATABASE bench_window)

#include "itemview.h"
#include "mainwindow.h"
#include "settings.h"
#include "task.h"
#include "taskmodel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{

std::unique_ptr<MainWindow> window;

// One edit of the first top-level note, so that the next save has something to write.
void editFirstNote()
{
    window->tree()->setCurrentIndex(window->tree()->model()->index(0, 0));
    QTextBrowser* text = window->editor()->textEdit;
    text->moveCursor(QTextCursor::End);
    text->insertPlainText("x");
}

void saveAfterEdit(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        editFirstNote();
        state.ResumeTiming();
        window->onSaveXml();
    }
}

void saveWithoutChanges(benchmark::State& state)
{
    window->onSaveXml();
    for (auto _ : state)
        window->onSaveXml();
}

void quietWatch(benchmark::State& state)
{
    for (auto _ : state)
        window->onTimerWatch();
}

void searchKeystroke(benchmark::State& state)
{
    QLineEdit* field = window->searchField();
    for (auto _ : state) {
        field->setText("zq#");
        window->onSearchEdited();
        state.PauseTiming();
        window->onClearSearch();
        state.ResumeTiming();
    }
}

void reload(benchmark::State& state)
{
    for (auto _ : state)
        window->onReload();
}

} // namespace

BENCHMARK(saveAfterEdit)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(saveWithoutChanges)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(quietWatch)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1);
BENCHMARK(searchKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(reload)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    QString database = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                : QString::fromLocal8Bit(std::getenv("KBK_BENCH_DB"));
    if (database.isEmpty() || !QFileInfo(database).isFile()) {
        std::fprintf(stderr, "usage: %s [benchmark options] DATABASE (or set KBK_BENCH_DB)\n",
                     argv[0]);
        return 2;
    }
    database = QFileInfo(database).absoluteFilePath();

    QApplication app(argc, argv);
    // A workspace of its own, with a copy of the database that the saves may replace.
    QTemporaryDir workspace;
    QDir::setCurrent(workspace.path());
    resetSettings();
    if (!QFile::copy(database, "db.xml") || !QDir().mkpath("img"))
        return 1;
    QFile("sync.bat").open(QIODevice::WriteOnly);
    QFile document("settings.json");
    document.open(QIODevice::WriteOnly);
    document.write(R"({"current": {"database": "db.xml", "img_dir": "img", "watch_period": 0,
        "sync_script": "sync.bat"}})");
    document.close();
    QFile last("kbk.ini");
    last.open(QIODevice::WriteOnly);
    last.write("settings.json");
    last.close();

    window = std::make_unique<MainWindow>();
    if (!window->taskModel()->isLoaded()) {
        std::fprintf(stderr, "could not read %s\n", qPrintable(database));
        return 1;
    }
    std::printf("database %s: %lld bytes, %lld notes\n", qPrintable(database),
                static_cast<long long>(QFileInfo(database).size()),
                static_cast<long long>(itemsById.size()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    window.reset();
    return 0;
}
