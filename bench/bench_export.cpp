// Exports a large database to a Markdown folder and to one HTML page, against writing the
// database itself: what an export costs beside a save. The folder's export also stands beside
// its floor, making the same folders and files through the C library.
//
//     bench_export [benchmark options] DATABASE    (or KBK_BENCH_DB=DATABASE bench_export)

#include "htmlexport.h"
#include "markdownexport.h"
#include "settings.h"
#include "task.h"
#include "taskmodel.h"
#include "treefile.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{

QString database;
std::unique_ptr<QTemporaryDir> scratch;
merge::Tree plain;

convert::ExportOptions options()
{
    convert::ExportOptions given;
    given.imageFolder = QFileInfo(database).absolutePath() + "/img";
    given.force = true;
    return given;
}

// The program's save of the loaded tree, as bench_xml times it.
void writeDatabase(benchmark::State& state)
{
    auto* root = new Task("root", 0, 0);
    auto* model = new TaskModel(root);
    settings.database = database;
    if (!model->readXml(settings.database)) {
        state.SkipWithError("the database did not read");
    } else {
        const QString path = scratch->filePath("written.xml");
        for (auto _ : state)
            if (!model->writeXml(path))
                state.SkipWithError("the database was not written");
    }
    delete model;
    delete root;
    resetTaskGlobals();
}

void exportMarkdownFolder(benchmark::State& state)
{
    const QString folder = scratch->filePath("folder");
    for (auto _ : state) {
        if (!convert::exportMarkdownFolder(plain, folder, options()).ok)
            state.SkipWithError("the folder was not written");
        state.PauseTiming();
        QDir(folder).removeRecursively();
        state.ResumeTiming();
    }
}

// The floor of the folder's export: the same folders and files, with bytes of the same sizes,
// made one after another through the C library, as any program must pay the file system.
void createFolderFiles(benchmark::State& state)
{
    const QString made = scratch->filePath("made");
    if (!convert::exportMarkdownFolder(plain, made, options()).ok) {
        state.SkipWithError("the folder was not written");
        return;
    }
    QStringList folders;
    QList<std::pair<QString, qint64>> files;
    for (QDirIterator it(made, QDir::AllEntries | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QFileInfo info(it.nextFileInfo());
        const QString relative = info.filePath().mid(made.size());
        if (info.isDir())
            folders << relative;
        else
            files.append({relative, info.size()});
    }
    std::sort(folders.begin(), folders.end()); // parents first
    qint64 largest = 0;
    for (const auto& file : files)
        largest = std::max(largest, file.second);
    const std::string bytes(size_t(largest), 'x');
    const QString folder = scratch->filePath("floor");
    for (auto _ : state) {
        QDir().mkdir(folder);
        for (const QString& relative : folders)
            QDir().mkdir(folder + relative);
        for (const auto& [relative, size] : files) {
            std::FILE* file = std::fopen(QFile::encodeName(folder + relative).constData(), "wb");
            if (!file || std::fwrite(bytes.data(), 1, size_t(size), file) != size_t(size) ||
                std::fclose(file) != 0)
                state.SkipWithError("a file was not written");
        }
        state.PauseTiming();
        QDir(folder).removeRecursively();
        state.ResumeTiming();
    }
    QDir(made).removeRecursively();
}

void exportHtml(benchmark::State& state)
{
    const QString page = scratch->filePath("page.html");
    for (auto _ : state)
        if (!convert::exportHtml(plain, page, options()).ok)
            state.SkipWithError("the page was not written");
    state.SetBytesProcessed(state.iterations() * QFileInfo(page).size());
}

} // namespace

BENCHMARK(writeDatabase)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(exportMarkdownFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(createFolderFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(exportHtml)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

int main(int argc, char** argv)
{
    // The HTML export lays out Markdown notes with Qt's rich text, which needs the fonts.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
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
    const Outcome read =
        scratch->isValid() ? merge::readTree(database, plain) : Outcome::failure({});
    if (!read) {
        std::fprintf(stderr, "could not read %s: %s\n", qPrintable(database),
                     qPrintable(read.reason));
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
