// Times the spelling's cost in a note of 1 MB, each figure beside the same work without it: the
// text set into the editor (opening the note), a keystroke in its middle, and the check of the
// whole text in the background with the longest the event loop waits meanwhile.
//
//     bench_spelling [benchmark options]
//
// Needs the en_US and ru_RU dictionaries (hunspell-en-us, hunspell-ru); the note's words are
// drawn from them, with a few in fifty misspelt.

#include "spellhighlighter.h"
#include "spelling.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <random>

namespace
{

QList<Dictionary> dictionaries;
QString note;
std::unique_ptr<Spelling> checker;

QStringList wordsOf(const Dictionary& dictionary)
{
    QFile file(dictionary.dicPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList words;
    file.readLine();
    while (!file.atEnd()) {
        const QString word = QString::fromUtf8(file.readLine()).section('/', 0, 0).trimmed();
        if (word.size() > 1 && !word.contains('\''))
            words << word;
    }
    return words;
}

// Lines of about seventy characters, an English and a Russian sentence taking turns, 2% of the
// words with two letters swapped.
QString makeNote(const QStringList& english, const QStringList& russian)
{
    std::mt19937 random(40);
    QString text;
    for (int line = 0; text.size() < 1024 * 1024 / 1.5; ++line) {
        const QStringList& words = line % 2 ? russian : english;
        QString sentence;
        while (sentence.size() < 70) {
            QString word = words[int(random() % words.size())];
            if (random() % 50 == 0 && word.size() > 3)
                std::swap(word[1], word[2]);
            sentence += word + ' ';
        }
        text += sentence.trimmed() + ".\n";
    }
    return text;
}

struct Editor {
    QTextEdit edit;
    SpellHighlighter* highlighter = nullptr;

    explicit Editor(bool checked)
    {
        edit.resize(900, 700);
        edit.show();
        if (checked)
            highlighter = new SpellHighlighter(&edit, checker.get());
    }
};

void setNote(benchmark::State& state)
{
    Editor editor(state.range(0) == 1);
    for (auto _ : state) {
        state.PauseTiming();
        editor.edit.clear();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        editor.edit.setPlainText(note);
    }
    state.SetLabel(state.range(0) ? "with spelling" : "without");
}

void keystroke(benchmark::State& state)
{
    Editor editor(state.range(0) == 1);
    editor.edit.setPlainText(note);
    if (editor.highlighter)
        editor.highlighter->checkAll();
    QTextCursor middle(
        editor.edit.document()->findBlockByNumber(editor.edit.document()->blockCount() / 2));
    middle.movePosition(QTextCursor::EndOfWord);
    editor.edit.setTextCursor(middle);
    editor.edit.ensureCursorVisible();
    QCoreApplication::processEvents();
    bool typed = false;
    for (auto _ : state) {
        // A letter, then its removal: each is a keystroke.
        QKeyEvent press(QEvent::KeyPress, typed ? Qt::Key_Backspace : Qt::Key_X, Qt::NoModifier,
                        typed ? QString() : QString("x"));
        QApplication::sendEvent(&editor.edit, &press);
        typed = !typed;
    }
    state.SetLabel(state.range(0) ? "with spelling" : "without");
}

qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The note set into the editor and the event loop run until the whole note is checked (with
// spelling) or for as long (without): the longest time the event loop is away between two
// turns, on the clock and in the GUI thread's own processor time (which a busy machine does
// not stretch). The window does not answer for that long.
void eventLoopGaps(benchmark::State& state)
{
    static qint64 checkingNs = 0;
    Editor editor(state.range(0) == 1);
    qint64 longestGap = 0;
    qint64 longestCpuGap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        editor.edit.clear();
        // A new choice of dictionaries: every word is asked of them again.
        checker->choose({"en_US", "ru_RU"});
        QCoreApplication::processEvents();
        editor.edit.setPlainText(note);
        state.ResumeTiming();
        QElapsedTimer running;
        running.start();
        QElapsedTimer gap;
        gap.start();
        qint64 cpuAtTick = threadCpuNs();
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longestGap = qMax(longestGap, gap.nsecsElapsed());
            gap.restart();
            const qint64 cpu = threadCpuNs();
            longestCpuGap = qMax(longestCpuGap, cpu - cpuAtTick);
            cpuAtTick = cpu;
        });
        tick.start(0);
        if (editor.highlighter) {
            while (!editor.highlighter->isUpToDate())
                QCoreApplication::processEvents();
            checkingNs = running.nsecsElapsed();
        } else {
            while (running.nsecsElapsed() < checkingNs)
                QCoreApplication::processEvents();
        }
    }
    state.counters["longest_gap_ms"] = double(longestGap) / 1e6;
    state.counters["longest_cpu_gap_ms"] = double(longestCpuGap) / 1e6;
    state.SetLabel(state.range(0) ? "with spelling, until all is checked" : "without, as long");
}

} // namespace

BENCHMARK(setNote)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(keystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(eventLoopGaps)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv);
    for (const Dictionary& dictionary : spelling::findDictionaries()) {
        if (dictionary.name == "en_US" || dictionary.name == "ru_RU")
            dictionaries << dictionary;
    }
    if (dictionaries.size() != 2) {
        std::fprintf(stderr, "needs the en_US and ru_RU dictionaries\n");
        return 2;
    }
    note = makeNote(wordsOf(dictionaries[0]), wordsOf(dictionaries[1]));
    checker = std::make_unique<Spelling>(dictionaries, QString());
    checker->choose({"en_US", "ru_RU"});
    QElapsedTimer loading;
    loading.start();
    checker->waitForLoad(600000);
    std::printf(
        "note: %lld bytes in %lld lines; dictionaries loaded in the background in %lld ms\n",
        static_cast<long long>(note.toUtf8().size()), static_cast<long long>(note.count('\n')),
        static_cast<long long>(loading.elapsed()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    checker.reset();
    return 0;
}
