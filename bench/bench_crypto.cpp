// Seals and opens a protected note of 1 MB: what the editor pays on leaving and on loading it.

#include "textcodec.h"

#include <QString>

#include <benchmark/benchmark.h>

namespace
{

// About 1 MB of UTF-8, half of it two-byte Cyrillic letters.
QString largeNote()
{
    const QString line = QString::fromUtf8("Строка заметки with some text 0123456789\n");
    QString text;
    while (text.toUtf8().size() < 1024 * 1024)
        text += line.repeated(256);
    return text;
}

const QString password = "correct horse";

void sealNote(benchmark::State& state)
{
    const QString text = largeNote();
    for (auto _ : state)
        benchmark::DoNotOptimize(encryptText(text, password));
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}
BENCHMARK(sealNote)->Unit(benchmark::kMillisecond);

void openNote(benchmark::State& state)
{
    const QString text = largeNote();
    const QString stored = encryptText(text, password);
    if (decryptText(stored, password) != text)
        state.SkipWithError("the note did not open");
    for (auto _ : state)
        benchmark::DoNotOptimize(decryptText(stored, password));
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}
BENCHMARK(openNote)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
