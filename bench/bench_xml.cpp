// Reads and writes a large database: the cost of every reload and every save.
//
//     bench_xml [benchmark options] DATABASE    (or KBK_BENCH_DB=DATABASE bench_xml)

#include "settings.h"
#include "task.h"
#include "taskmodel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{

QString database;
std::unique_ptr<QTemporaryDir> scratch;

// The root and model of the main window, emptied as a reload empties them.
struct Tree {
    Tree() : root(new Task("root", 0, 0)), model(new TaskModel(root)) {}
    // The model was built on root, so it goes first. The globals are shared by all trees and reset
    // last, so one Tree must be gone before the next is made.
    ~Tree()
    {
        delete model;
        delete root;
        resetTaskGlobals();
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    bool read(const QString& path)
    {
        settings.database = path;
        return bool(model->readXml(settings.database));
    }

    Task* root;
    TaskModel* model;
};

// The item itself counts, so a root with two childless items gives 3; checkRoundTrip takes 1 off
// for the root.
qsizetype countItems(const Task* item)
{
    qsizetype n = 1;
    for (const Task* c : item->children)
        n += countItems(c);
    return n;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Read, write, read the written file, write again: the two written files must agree.
bool checkRoundTrip()
{
    const QString first = scratch->filePath("first.xml");
    const QString second = scratch->filePath("second.xml");
    qsizetype notes = 0;
    qsizetype items = 0;
    {
        Tree tree;
        if (!tree.read(database) || !tree.model->writeXml(first))
            return false;
        // Both counts need the living tree, as its destructor resets the globals. A note shown at
        // several places by links has one entry by id but adds an item for each place.
        notes = itemsById.size();
        items = countItems(tree.root) - 1;
    }
    {
        Tree tree;
        if (!tree.read(first) || !tree.model->writeXml(second))
            return false;
    }
    const QByteArray a = contents(first);
    const QByteArray b = contents(second);
    std::printf("database %s: %lld bytes, %lld notes, %lld items\n", qPrintable(database),
                static_cast<long long>(QFileInfo(database).size()), static_cast<long long>(notes),
                static_cast<long long>(items));
    std::printf("written twice: %lld and %lld bytes, %s\n", static_cast<long long>(a.size()),
                static_cast<long long>(b.size()), a == b ? "identical" : "DIFFERENT");
    std::printf("first write %s the input file\n",
                a == contents(database) ? "is identical to" : "differs from");
    // Differing bytes are only printed; just a failed read or write gives false and ends the run.
    return true;
}

void readDatabase(benchmark::State& state)
{
    for (auto _ : state) {
        // Building the empty root and model is kept out of the time, as their destruction is
        // below.
        state.PauseTiming();
        auto tree = std::make_unique<Tree>();
        state.ResumeTiming();
        if (!tree->read(database))
            state.SkipWithError("the database did not read");
        state.PauseTiming();
        tree.reset(); // a reload's emptying is not part of the read
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(database).size());
}

void writeDatabase(benchmark::State& state)
{
    Tree tree;
    // One read before the loop serves every round, so only writing is timed.
    if (!tree.read(database)) {
        state.SkipWithError("the database did not read");
        return;
    }
    const QString path = scratch->filePath("written.xml");
    for (auto _ : state)
        if (!tree.model->writeXml(path))
            state.SkipWithError("the database was not written");
    // The written file's size is used, since it can differ from the database's.
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}

// The reverse of readDatabase: building and reading are paused out, and the time covers deleting
// the model and the root and resetting the globals.
void destroyTree(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto tree = std::make_unique<Tree>();
        tree->read(database);
        state.ResumeTiming();
        tree.reset();
    }
}

} // namespace

// Wall-clock time decides, so waiting for the disk counts as well as the processor's work; the
// runs are to last at least 3 seconds.
BENCHMARK(readDatabase)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(writeDatabase)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(destroyTree)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize has taken its own options out of argv, so what is left at index 1 is the
    // database; it wins over the environment variable.
    if (argc > 1)
        database = QString::fromLocal8Bit(argv[1]);
    else if (const char* env = std::getenv("KBK_BENCH_DB"))
        database = QString::fromLocal8Bit(env);
    if (database.isEmpty() || !QFileInfo(database).isFile()) {
        std::fprintf(stderr, "usage: %s [benchmark options] DATABASE (or set KBK_BENCH_DB)\n",
                     argv[0]);
        return 2;
    }
    database = QFileInfo(database).absoluteFilePath();
    scratch = std::make_unique<QTemporaryDir>();
    if (!scratch->isValid() || !checkRoundTrip()) {
        std::fprintf(stderr, "could not read or write %s\n", qPrintable(database));
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
