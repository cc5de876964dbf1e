// Seals and opens protected notes: what the editor pays on leaving and on loading one, and at
// every letter typed into the password field while a note is closed.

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
const QString shortNote = QString::fromUtf8("Пароль от почты\nи ещё две строки");

// The current form: each sealing derives a key for its fresh salt, each opening derives it again.
void sealNote(benchmark::State& state)
{
    const QString text = largeNote();
    for (auto _ : state)
        benchmark::DoNotOptimize(sealText(text, password));
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}
BENCHMARK(sealNote)->Unit(benchmark::kMillisecond);

void openNote(benchmark::State& state)
{
    const QString text = largeNote();
    const QString stored = sealText(text, password);
    if (openText(stored, password).text != text)
        state.SkipWithError("the note did not open");
    for (auto _ : state)
        benchmark::DoNotOptimize(openText(stored, password));
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}
BENCHMARK(openNote)->Unit(benchmark::kMillisecond);

// One opening of a note of a few lines: almost all of it is the key derivation.
void openShortNote(benchmark::State& state)
{
    const QString stored = sealText(shortNote, password);
    for (auto _ : state)
        benchmark::DoNotOptimize(openText(stored, password));
}
BENCHMARK(openShortNote)->Unit(benchmark::kMillisecond);

// A letter typed into the password field that does not complete the password.
void wrongPassword(benchmark::State& state)
{
    const QString stored = sealText(largeNote(), password);
    if (openText(stored, "correct hors").status != OpenStatus::WrongPassword)
        state.SkipWithError("a wrong password was not told");
    for (auto _ : state)
        benchmark::DoNotOptimize(openText(stored, "correct hors"));
}
BENCHMARK(wrongPassword)->Unit(benchmark::kMillisecond);

// The old form, which a note keeps until it is next stored.
void sealNoteOldForm(benchmark::State& state)
{
    const QString text = largeNote();
    for (auto _ : state)
        benchmark::DoNotOptimize(encryptText(text, password));
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}
BENCHMARK(sealNoteOldForm)->Unit(benchmark::kMillisecond);

void openNoteOldForm(benchmark::State& state)
{
    const QString text = largeNote();
    const QString stored = encryptText(text, password);
    if (openText(stored, password).text != text)
        state.SkipWithError("the note did not open");
    for (auto _ : state)
        benchmark::DoNotOptimize(openText(stored, password));
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}
BENCHMARK(openNoteOldForm)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
