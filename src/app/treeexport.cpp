/*
 * Asks for a target file or folder, then writes the tree or one branch there with the writer that
 * belongs to the chosen filter. exportTree does all the talking to the user and builds the tree
 * and options on the calling thread. runOffThread then hands them to a worker and blocks in a
 * local event loop, so the window keeps painting meanwhile. The two threads share only atomics
 * until the worker has ended, and its result is read after that.
 */
#include "treeexport.h"

#include "busy.h"
#include "document.h"
#include "exportcommon.h"
#include "htmlexport.h"
#include "markdownexport.h"
#include "opmlexport.h"
#include "pdfexport.h"
#include "prompt.h"
#include "settings.h"
#include "task.h"
#include "treefile.h"
#include "windowstate.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProgressDialog>
#include <QSettings>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace treeexport
{

namespace
{

QString tr(const char* text)
{
    // The context must match the one in the QT_TRANSLATE_NOOP entries below, or the filters stay
    // untranslated.
    return QCoreApplication::translate("treeexport", text);
}

using Writer = convert::ExportResult (*)(const merge::Tree&, const QString&,
                                         const convert::ExportOptions&);

struct Kind {
    const char* filter;
    const char* suffix; // empty for a folder
    Writer write;
};

// The order matters: exportTree offers the filters in this order and uses the chosen one's
// position as an index here. The first entry is also the fallback.
const Kind kinds[] = {
    {QT_TRANSLATE_NOOP("treeexport", "Web page (*.html)"), "html", convert::exportHtml},
    {QT_TRANSLATE_NOOP("treeexport", "PDF (*.pdf)"), "pdf", convert::exportPdf},
    {QT_TRANSLATE_NOOP("treeexport", "Markdown folder (*)"), "", convert::exportMarkdownFolder},
    {QT_TRANSLATE_NOOP("treeexport", "OPML outline (*.opml)"), "opml", convert::exportOpml},
};

const QString lastFolderKey = QStringLiteral("export_folder");

// The folder is kept per working directory. One that was never stored or no longer exists gives
// the home folder.
QString lastFolder()
{
    QSettings state(windowstate::file(), QSettings::IniFormat);
    state.beginGroup(windowstate::group(QDir::currentPath()));
    const QString folder = state.value(lastFolderKey).toString();
    return QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

void keepFolder(const QString& folder)
{
    QSettings state(windowstate::file(), QSettings::IniFormat);
    state.beginGroup(windowstate::group(QDir::currentPath()));
    state.setValue(lastFolderKey, folder);
}

using Result = convert::ExportResult;

// Runs the export on a worker thread; the progress bar shows once it takes half a second.
Result runOffThread(QWidget* window, const Kind& kind, const merge::Tree& tree, const QString& path,
                    convert::ExportOptions options)
{
    std::atomic<bool> cancelled{false};
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    // Returning false asks the writer to stop. The callback touches only the atomics, never the
    // widgets, which belong to the GUI thread.
    options.progress = [&](qint64 now, qint64 all) {
        done = now;
        total = all;
        return !cancelled;
    };
    Result result;
    std::unique_ptr<QThread> worker(
        QThread::create([&] { result = kind.write(tree, path, options); }));
    QProgressDialog bar(tr("Exporting to %1…").arg(QDir::toNativeSeparators(path)), tr("Cancel"), 0,
                        0, window);
    bar.setWindowModality(Qt::WindowModal);
    bar.setMinimumDuration(500);
    // Otherwise the dialog would reset and hide itself on reaching the maximum, though the writer
    // may still be busy.
    bar.setAutoReset(false);
    bar.setValue(0);
    QObject::connect(&bar, &QProgressDialog::canceled, [&] { cancelled = true; });
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // The bar counts in int, so a total of 3000000000 is capped at 2147483647 instead of
        // wrapping round.
        bar.setMaximum(int(qMin<qint64>(total, INT_MAX)));
        bar.setValue(int(qMin<qint64>(done, INT_MAX)));
    });
    QEventLoop loop;
    // Connected before the start, so that even a very short export ends the loop.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    tick.start(100);
    loop.exec();
    // The finished signal comes just before the thread really ends; the locals it refers to must
    // outlive it.
    worker->wait();
    return result;
}

} // namespace

void exportTree(QWidget* window, Document* doc, const Task* branch)
{
    prompt::SaveFileRequest request;
    request.parent = window;
    request.caption = branch ? tr("Export the branch") : tr("Export the tree");
    request.dir = lastFolder();
    for (const Kind& kind : kinds)
        request.filters << tr(kind.filter);
    const prompt::SaveFileAnswer answer = prompt::saveFileName(request);
    if (answer.path.isEmpty())
        return;
    // An unknown filter gives -1, which selects the first kind.
    const qsizetype chosen = request.filters.indexOf(answer.filter);
    const Kind& kind = kinds[chosen < 0 ? 0 : chosen];
    QString path = answer.path;
    const QString suffix = QString::fromLatin1(kind.suffix);
    // For HTML, "plan.v2" becomes "plan.v2.html", while "plan.HTML" stays as it is.
    if (!suffix.isEmpty() && QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) != 0)
        path += '.' + suffix;
    keepFolder(QFileInfo(path).absolutePath());

    // The export's progress runs the event loop: the timers' ticks wait until it is over, as
    // they do for the import.
    const busy::Scope busy;
    // Must come before the tree is built, so that text still in the editor is exported too.
    doc->storeEditor();
    const merge::Tree tree = merge::treeOf(doc->rootTask());
    convert::ExportOptions options;
    options.imageFolder = settings.img_dir;
    if (branch && branch->data)
        options.branch = branch->data->id;
    // The file dialog has asked before a file is replaced; a folder must be empty.
    options.force = !suffix.isEmpty();
    const convert::ExportResult result = runOffThread(window, kind, tree, path, options);
    if (result.cancelled)
        return;
    if (!result) {
        prompt::warning(tr("Export"), result.text());
        return;
    }
    QString done =
        tr("Notes exported to %1: %2.").arg(QDir::toNativeSeparators(path)).arg(result.notes);
    if (result.closed > 0)
        done += '\n' + tr("Protected notes written with their title alone: %1.").arg(result.closed);
    prompt::information(tr("Export"), done);
}

} // namespace treeexport
