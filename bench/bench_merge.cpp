// Merges two copies of a large database, each with 1% of its notes changed, against reading
// the files: what a synchronisation costs beside a reload.
//
//     bench_merge [benchmark options] DATABASE    (or KBK_BENCH_DB=DATABASE bench_merge)

#include "driver.h"
#include "mergetree.h"
#include "task.h"
#include "taskmodel.h"
#include "treefile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{

QString database;
std::unique_ptr<QTemporaryDir> scratch;
QString basePath, oursPath, theirsPath, resultPath;

// One computer's changes to 1% of the notes, of the kinds a user makes: texts edited, notes
// renamed (the id follows the title), moved, added and removed.
merge::Tree changed(merge::Tree tree, quint32 seed, const QString& side)
{
    QRandomGenerator random(seed);
    const int notes = tree.size() - 1;
    const int changes = notes / 100;
    for (int k = 0; k < changes; ++k) {
        const int n = 1 + int(random.bounded(notes));
        if (tree.home[n] < 0)
            continue;
        merge::Note& note = tree.notes[n];
        const int roll = int(random.bounded(100));
        if (roll < 60) {
            note.text += "\n" + side + " " + QString::number(k);
        } else if (roll < 75) {
            const qsizetype lineEnd = note.text.indexOf('\n');
            note.name += " " + side + QString::number(k);
            note.id = note.name;
            note.text = note.name + (lineEnd < 0 ? QString() : note.text.mid(lineEnd));
        } else if (roll < 85) {
            // Up to the parent's level, at the end of its children.
            const int parent = tree.home[n];
            if (parent <= 0)
                continue;
            tree.children[parent].removeOne(n);
            const int to = tree.home[parent];
            tree.home[n] = to;
            tree.children[to].removeOne(n);
            tree.children[to].append(n);
        } else if (roll < 95) {
            merge::Note added;
            added.name = side + " note " + QString::number(k);
            added.id = added.name;
            added.text = added.name;
            tree.add(added, n);
        } else if (tree.children[n].isEmpty()) {
            for (QList<int>& children : tree.children)
                children.removeAll(n);
            tree.home[n] = -1;
        }
        // Notes in full before links, as the reader has them.
        for (int p : {tree.home[n], n})
            if (p >= 0)
                std::stable_partition(tree.children[p].begin(), tree.children[p].end(),
                                      [&](int c) { return tree.home[c] == p; });
    }
    return tree;
}

bool prepare()
{
    scratch = std::make_unique<QTemporaryDir>();
    basePath = scratch->filePath("base.xml");
    oursPath = scratch->filePath("ours.xml");
    theirsPath = scratch->filePath("theirs.xml");
    resultPath = scratch->filePath("result.xml");
    merge::Tree base;
    if (const Outcome read = merge::readTree(database, base); !read) {
        std::fprintf(stderr, "cannot read %s: %s\n", qPrintable(database), qPrintable(read.reason));
        return false;
    }
    // Written and read back, so that the base is in the merge's own terms.
    if (!merge::writeTree(base, basePath).ok || !merge::readTree(basePath, base))
        return false;
    if (!merge::writeTree(changed(base, 1, "mine"), oursPath).ok ||
        !merge::writeTree(changed(base, 2, "theirs"), theirsPath).ok)
        return false;
    // A first run, for the figures of what it did.
    QFile::remove(resultPath);
    QFile::copy(oursPath, resultPath);
    const merge::DriverRun run = merge::runDriver({basePath, resultPath, theirsPath, "notes.xml"},
                                                  QDateTime::currentDateTime());
    std::printf("%s", qPrintable(run.output));
    // The three files kept, for timing kestrelbook-merge on them as a process of its own.
    if (const QString keep = qEnvironmentVariable("KBK_BENCH_MERGE_FILES"); !keep.isEmpty())
        for (const QString& path : {basePath, oursPath, theirsPath})
            QFile::copy(path, keep + '/' + QFileInfo(path).fileName());
    return run.exitCode == merge::Merged;
}

// What a reload does for each file: the program's reader into the window's tree.
void readFile(const QString& path)
{
    Task root("root", 0, 0);
    TaskModel model(&root);
    if (!model.readXml(path))
        std::abort();
    benchmark::DoNotOptimize(root.children.size());
}

void BM_ReadTwo(benchmark::State& state)
{
    for (auto _ : state) {
        readFile(oursPath);
        resetTaskGlobals();
        readFile(theirsPath);
        resetTaskGlobals();
    }
}
BENCHMARK(BM_ReadTwo)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_ReadThree(benchmark::State& state)
{
    for (auto _ : state) {
        for (const QString& path : {basePath, oursPath, theirsPath}) {
            readFile(path);
            resetTaskGlobals();
        }
    }
}
BENCHMARK(BM_ReadThree)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The whole driver as git runs it: three reads, the merge, the write over ours.
void BM_MergeFiles(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(resultPath);
        QFile::copy(oursPath, resultPath);
        state.ResumeTiming();
        const merge::DriverRun run = merge::runDriver(
            {basePath, resultPath, theirsPath, "notes.xml"}, QDateTime::currentDateTime());
        if (run.exitCode != merge::Merged)
            std::abort();
    }
}
BENCHMARK(BM_MergeFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The merge alone, on trees already read.
void BM_MergeTrees(benchmark::State& state)
{
    merge::Tree trees[3];
    const QString paths[3] = {basePath, oursPath, theirsPath};
    for (int k = 0; k < 3; ++k)
        merge::readTree(paths[k], trees[k]);
    for (auto _ : state) {
        const merge::Result result =
            merge::mergeTrees(trees[0], trees[1], trees[2], QDateTime::currentDateTime());
        benchmark::DoNotOptimize(result.tree.size());
    }
}
BENCHMARK(BM_MergeTrees)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (argc > 1)
        database = QString::fromLocal8Bit(argv[1]);
    else
        database = qEnvironmentVariable("KBK_BENCH_DB");
    if (database.isEmpty()) {
        std::fprintf(stderr, "usage: bench_merge [benchmark options] DATABASE\n");
        return 2;
    }
    if (!prepare())
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
