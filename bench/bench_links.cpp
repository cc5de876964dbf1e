// Reads databases whose links double the tree with every level: two notes per level, each
// linking both notes of the level below, in a file of a few kilobytes. Up to the item bound the
// read builds the whole tree; past it the read is refused before anything is copied, and the
// refusal must come at once however many items the links ask for.
//
//     bench_links [benchmark options]

#include "inputlimits.h"
#include "settings.h"
#include "task.h"
#include "taskmodel.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

QByteArray doublingLinks(int levels)
{
    QByteArray xml = "<task name=\"root\">\n";
    for (int level = 0; level < levels; ++level)
        for (const char* side : {"a", "b"}) {
            const QByteArray n = QByteArray::number(level);
            xml += "    <task name=\"" + QByteArray(side) + n + "\" id=\"" + side + n +
                   "\" flags=\"5\">";
            if (level + 1 < levels)
                xml += "<link with=\"a" + QByteArray::number(level + 1) + "\"/><link with=\"b" +
                       QByteArray::number(level + 1) + "\"/>";
            xml += "</task>\n";
        }
    return xml + "</task>\n";
}

void readDoublingLinks(benchmark::State& state)
{
    const int levels = int(state.range(0));
    QTemporaryDir dir;
    settings.database = dir.filePath("links.xml");
    QFile file(settings.database);
    if (!file.open(QIODevice::WriteOnly) || file.write(doublingLinks(levels)) < 0) {
        state.SkipWithError("cannot write the database");
        return;
    }
    file.close();
    qint64 items = 0;
    bool refused = false;
    for (auto _ : state) {
        state.PauseTiming();
        auto root = std::make_unique<Task>("root", 0, 0);
        auto model = std::make_unique<TaskModel>(root.get());
        state.ResumeTiming();
        refused = !model->readXml(settings.database);
        state.PauseTiming();
        items = subtreeItems(root.get(), std::numeric_limits<qint64>::max()) - 1;
        model.reset();
        root.reset();
        resetTaskGlobals();
        state.ResumeTiming();
    }
    state.counters["items"] = double(items);
    state.counters["refused"] = refused ? 1 : 0;
}

} // namespace

BENCHMARK(readDoublingLinks)
    ->Arg(12)
    ->Arg(16)
    ->Arg(30)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
