/*
 * Reads a file of another program into an intermediate tree and adds that to the open document as
 * one new branch. importTree() asks for the path and hands it to importPath(), which finds a
 * format, has readWithProgress() read on a second thread, puts the pictures on disk and changes
 * the tree last. A failed or cancelled reading therefore leaves the tree as it was. The branch
 * that insertNotes() fills and an ImportedPictures command share one macro of the undo stack.
 */
#include "treeimport.h"

#include "busy.h"
#include "document.h"
#include "filewriter.h"
#include "imported.h"
#include "prompt.h"
#include "readers.h"
#include "settings.h"
#include "task.h"
#include "taskmodel.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPersistentModelIndex>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <QUndoCommand>

#include <atomic>
#include <limits>

namespace treeimport
{

namespace
{

// The pictures an import wrote below img_dir: undo takes them away with the folders made for
// them, redo writes them again.
class ImportedPictures : public QUndoCommand
{
public:
    ImportedPictures(QStringList folders, QList<QPair<QString, QByteArray>> files)
        : folders(std::move(folders)), files(std::move(files))
    {
    }
    void undo() override
    {
        // rmdir() removes empty folders only, so the files go first, then the folders in reverse,
        // an inner one before the one around it. A folder that holds anything else by now stays.
        for (const auto& file : files)
            QFile::remove(file.first);
        for (auto it = folders.crbegin(); it != folders.crend(); ++it)
            QDir().rmdir(*it);
    }
    void redo() override
    {
        // QUndoStack::push() calls redo() at once, when the pictures are already on disk, so the
        // first call does nothing.
        if (std::exchange(firstRedo, false))
            return;
        // mkdir() makes a single level: the list has to name an outer folder before those inside
        // it.
        for (const QString& folder : folders)
            QDir().mkdir(folder);
        for (const auto& file : files)
            if (!filewriter::replaceFile(file.first, file.second))
                qWarning().noquote() << "could not write" << file.first << "again";
    }

private:
    QStringList folders;
    QList<QPair<QString, QByteArray>> files;
    bool firstRedo = true;
};

// Runs format.read() on its own thread while a local event loop keeps the window responding. The
// threads share done, total and cancelled as atomics; imported is filled over there and read here
// after wait().
convert::Imported readWithProgress(QWidget* window, const convert::ImportFormat& format,
                                   const QString& path)
{
    std::atomic<qint64> done{0};
    // Until the reader reports a total above 0, the bar keeps its range of 0 to 0, which Qt draws
    // as busy.
    std::atomic<qint64> total{-1};
    std::atomic_bool cancelled{false};
    convert::Imported imported;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        imported = format.read(path, [&](qint64 d, qint64 t) {
            done = d;
            total = t;
            // The reader learns of a cancel from this result, so it can stop no sooner than its
            // next report.
            return !cancelled;
        });
    }));
    QProgressDialog dialog(
        QCoreApplication::translate("TreeImport", "Importing %1…").arg(QFileInfo(path).fileName()),
        QCoreApplication::translate("TreeImport", "Cancel"), 0, 0, window);
    dialog.setWindowTitle(QCoreApplication::translate("TreeImport", "Import"));
    dialog.setWindowModality(Qt::WindowModal);
    // Shown by the timer below alone, once the reading has taken half a second.
    dialog.setMinimumDuration(std::numeric_limits<int>::max());
    // Reaching the maximum would otherwise reset and hide the dialog while the reading may still
    // go on.
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    dialog.reset();
    dialog.hide();
    QObject::connect(&dialog, &QProgressDialog::canceled, [&] { cancelled = true; });
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &dialog, [&] {
        const qint64 all = total;
        // The bar counts in int, so a larger total leaves it busy. done may have moved on since
        // total was read, hence the qMin.
        if (all > 0 && all <= std::numeric_limits<int>::max()) {
            dialog.setMaximum(int(all));
            dialog.setValue(int(qMin<qint64>(done, all)));
        }
        // Cancel hides the dialog; without the test of cancelled the next tick would bring it
        // back.
        if (!dialog.isVisible() && !cancelled)
            dialog.show();
    });
    QEventLoop loop;
    // Connected before start(), or a short reading could end unnoticed. The signal comes from the
    // other thread and is queued, so one sent before exec() still ends the loop.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    // The first tick comes 100 ms after these 500, so the dialog appears at about 600 ms. With
    // tick as its context, the call is dropped if the function has returned by then.
    QTimer::singleShot(500, &tick, [&] { tick.start(100); });
    loop.exec();
    // finished is emitted just before the thread ends; it must be over before imported is read and
    // the QThread deleted.
    thread->wait();
    tick.stop();
    dialog.hide();
    if (cancelled && !imported)
        imported.reason.clear(); // the user knows
    return imported;
}

// Adds the imported notes below the branch, each note in full once and its clones after.
void insertNotes(TaskModel* model, Task* branch, merge::Tree& tree)
{
    // Maps a note's number to its item; the branch stands for number 0, the root. Null marks a
    // note without an item.
    QList<Task*> taskOf(tree.size(), nullptr);
    taskOf[0] = branch;
    QList<int> order{0};
    // order grows inside the loop, so it is walked by index; a parent always enters it before its
    // children.
    for (int k = 0; k < order.size(); ++k) {
        const int p = order[k];
        const QModelIndex parent = model->indexOfTask(taskOf[p]);
        for (int c : tree.children[p]) {
            // With children[1] = {3}, children[2] = {3} and home[3] = 1, note 3 is inserted below
            // 1 here and linked below 2 by the second pass.
            if (tree.home[c] != p)
                continue;
            const int row = model->rowCount(parent);
            model->insertRows(row, 1, parent);
            Task* item = model->taskFromIndex(model->index(row, 0, parent));
            merge::Note& note = tree.notes[c];
            TaskData* data = item->data;
            data->setName(note.name);
            data->setText(note.text);
            data->view = note.view;
            data->flags = note.flags;
            data->time = note.time;
            data->cost = note.cost;
            changeNoteId(data->id, note.id);
            taskOf[c] = item;
            order.append(c);
        }
    }
    // Links wait until the items exist, since a parent may come in the order before the clone's
    // home does. A note never reached through its home has no item and is left out.
    for (int p : order)
        for (int c : tree.children[p])
            if (tree.home[c] != p && taskOf[c])
                model->linkSubTask(model->indexOfTask(taskOf[p]), model->indexOfTask(taskOf[c]));
}

} // namespace

QModelIndex importTree(QWidget* window, Document* doc, const QModelIndex& parent)
{
    QStringList filters;
    filters << QCoreApplication::translate(
                   "TreeImport",
                   "Notes of other programs (*.ctd *.ctb *.ctz *.ctx *.trln *.opml *.md "
                   "*.markdown *.txt)")
            << QCoreApplication::translate(
                   "TreeImport",
                   "A folder of Markdown files: any file in it (*.md *.markdown *.txt)")
            << QCoreApplication::translate("TreeImport", "All files (*)");
    const QString path =
        prompt::openFileName(window, QCoreApplication::translate("TreeImport", "Import"),
                             QDir::homePath(), filters.join(";;"));
    if (path.isEmpty())
        return {};
    // In lower case, so that NOTES.MD stands for its folder as notes.md does.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool inFolder = suffix == QLatin1String("md") || suffix == QLatin1String("markdown") ||
                          suffix == QLatin1String("txt");
    return importPath(window, doc, parent, inFolder ? QFileInfo(path).absolutePath() : path);
}

QModelIndex importPath(QWidget* window, Document* doc, const QModelIndex& parent,
                       const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const convert::ImportFormat* format = convert::importFormatFor(path);
    if (!format) {
        prompt::warning(
            QCoreApplication::translate("TreeImport", "Import"),
            QCoreApplication::translate("TreeImport", "%1 is in no format that can be imported.")
                .arg(name));
        return {};
    }
    const busy::Scope busy;
    // The user may act while the file is read; the place is found again afterwards.
    const QPersistentModelIndex place(parent);
    convert::Imported imported = readWithProgress(window, *format, path);
    if (!imported) {
        if (!imported.reason.isEmpty())
            prompt::critical(
                QCoreApplication::translate("TreeImport", "Import"),
                QCoreApplication::translate("TreeImport", "%1 could not be imported:\n%2")
                    .arg(name, imported.text()));
        return {};
    }
    // The pictures come before the change of the tree: if placing them fails, those already
    // written are removed and no branch has to be taken back.
    QStringList written;
    if (!imported.pictures.isEmpty()) {
        const Outcome placed =
            QDir().mkpath(settings.img_dir)
                ? convert::placePictures(imported, settings.img_dir, &written)
                : Outcome::failure(QCoreApplication::translate(
                                       "TreeImport", "The image folder %1 cannot be made.")
                                       .arg(settings.img_dir));
        if (!placed) {
            convert::removePlaced(written);
            prompt::critical(
                QCoreApplication::translate("TreeImport", "Import"),
                QCoreApplication::translate("TreeImport", "%1 could not be imported:\n%2")
                    .arg(name, placed.text()));
            return {};
        }
    }
    QStringList folders;
    QList<QPair<QString, QByteArray>> files;
    for (const QString& entry : written)
        if (QFileInfo(entry).isDir())
            folders << entry;
    for (const convert::Picture& picture : imported.pictures)
        files.append({settings.img_dir + '/' + picture.folder + '/' + picture.file, picture.bytes});

    TaskModel* model = doc->taskModel();
    QUndoStack* history = doc->history();
    const QString title = QCoreApplication::translate("TreeImport", "Imported from %1").arg(name);
    QModelIndex branch;
    // A macro is undone back to front: the pictures go first, then the branch.
    history->beginMacro(QCoreApplication::translate("TreeImport", "import “%1”").arg(name));
    doc->run(QCoreApplication::translate("TreeImport", "import “%1”").arg(name), [&] {
        // A parent removed during the reading leaves place invalid, and the branch then goes below
        // the root.
        const QModelIndex under = place.isValid() ? QModelIndex(place) : QModelIndex();
        const int row = model->rowCount(under);
        model->insertRows(row, 1, under);
        branch = model->index(row, 0, under);
        TaskData* data = model->taskFromIndex(branch)->data;
        data->setName(title);
        data->setText(title);
        data->flags = TaskData::CountedFlag;
        changeNoteId(data->id, idForTitle(title));
        insertNotes(model, model->taskFromIndex(branch), imported.tree);
    });
    history->push(new ImportedPictures(folders, files));
    history->endMacro();
    return branch;
}

} // namespace treeimport
