// Imports a CherryTree document against reading and writing the same tree in our own format:
// the import of a tree from elsewhere beside a reload and a save.
//
//     bench_convert [benchmark options] DATABASE.xml TREE.ctd
//
// Make the two with generate_db.py and generate_ctd.py from the same seed; see README.md.

#include "imported.h"
#include "readers.h"
#include "treefile.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{

QString database;
QString document;
std::unique_ptr<QTemporaryDir> scratch;

void BM_ReadWriteOwn(benchmark::State& state)
{
    const QString output = scratch->filePath("own.xml");
    for (auto _ : state) {
        merge::Tree tree;
        if (!merge::readTree(database, tree))
            std::abort();
        if (!merge::writeTree(std::move(tree), output).ok)
            std::abort();
    }
}
BENCHMARK(BM_ReadWriteOwn)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The readers alone: what each format costs before the one writer.
void BM_ReadOwn(benchmark::State& state)
{
    for (auto _ : state) {
        merge::Tree tree;
        if (!merge::readTree(database, tree))
            std::abort();
    }
}
BENCHMARK(BM_ReadOwn)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_ReadCherryTree(benchmark::State& state)
{
    for (auto _ : state)
        if (!convert::readCherryTreeXml(document))
            std::abort();
}
BENCHMARK(BM_ReadCherryTree)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_ImportCherryTree(benchmark::State& state)
{
    const QString output = scratch->filePath("imported.xml");
    for (auto _ : state) {
        convert::Imported imported = convert::readCherryTreeXml(document);
        if (!imported)
            std::abort();
        if (!convert::writeDatabase(std::move(imported), output, true))
            std::abort();
    }
}
BENCHMARK(BM_ImportCherryTree)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_convert [benchmark options] DATABASE.xml TREE.ctd\n");
        return 2;
    }
    database = QString::fromLocal8Bit(argv[1]);
    document = QString::fromLocal8Bit(argv[2]);
    scratch = std::make_unique<QTemporaryDir>();
    // What the import made, for the figures beside the times.
    convert::Imported imported = convert::readCherryTreeXml(document);
    if (!imported) {
        std::fprintf(stderr, "cannot import %s: %s\n", argv[2], qPrintable(imported.text()));
        return 1;
    }
    std::printf("%s: %d notes, %d clones\n", argv[2], imported.notes(), imported.clones());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
