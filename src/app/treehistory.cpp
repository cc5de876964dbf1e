#include "treehistory.h"

#include "busy.h"
#include "imagefolders.h"
#include "inputlimits.h"
#include "prompt.h"
#include "report.h"
#include "settings.h"
#include "task.h"
#include "taskmodel.h"
#include "treejournal.h"

#include <QDebug>
#include <QScopeGuard>
#include <QUndoCommand>

#include <utility>

namespace
{

// Enough to walk back through an afternoon's work; each command keeps only what it changed.
constexpr int historyLength = 500;

} // namespace

// One change of the tree in the history. Its first redo is the change itself, made and
// recorded before the command was pushed.
class TreeCommand : public QUndoCommand
{
public:
    TreeCommand(TreeHistory* history, const QString& text) : QUndoCommand(text), history(history) {}
    ~TreeCommand() override
    {
        for (const SetAsideFolder& folder : folders)
            forgetSetAsideFolder(folder);
    }
    void undo() override { history->replay(*this, false); }
    void redo() override
    {
        if (!std::exchange(firstRedo, false))
            history->replay(*this, true);
    }

    TreeJournal journal;
    // The image folders that went with the removed notes.
    QList<SetAsideFolder> folders;

private:
    TreeHistory* history;
    bool firstRedo = true;
};

TreeHistory::TreeHistory(Task* root, TaskModel* model, QObject* parent)
    : QObject(parent), root(root), model(model)
{
    undoStack.setUndoLimit(historyLength);
}

void TreeHistory::removeTask(const QModelIndex& index)
{
    const busy::Scope busy;
    const Task* parent = model->taskFromIndex(index.parent());
    // Told before the tree changes: nothing may hold on to items while a box is open.
    if (parent->data->items.size() > 1)
        prompt::information(tr("Info1"), tr("The note is removed from every place where its "
                                            "parent stands, so that all of them stay alike."));
    const QStringList noteIds = noteIdsAtOrBelow(parent->itemsRemovedWith(index.row()));
    std::unique_ptr<TreeCommand> command =
        record(tr("remove “%1”").arg(model->taskFromIndex(index)->data->name),
               [&] { model->removeTask(index); });
    if (!command)
        return;
    // Only the folders of notes that left the tree with this command go, once it is over, and
    // only as far as an undo can bring them back from.
    command->folders = setAsideImageFoldersOfRemovedNotes(noteIds, [](const QString& question) {
        return prompt::askYesNo(prompt::Icon::Warning, QString(), question, true);
    });
    undoStack.push(command.release());
}

std::unique_ptr<TreeCommand> TreeHistory::record(const QString& text,
                                                 const std::function<void()>& change)
{
    if (model->isRecording()) {
        change();
        return nullptr;
    }
    endTyping();
    auto command = std::make_unique<TreeCommand>(this, text);
    model->record(&command->journal);
    const auto stop = qScopeGuard([this] { model->record(nullptr); });
    change();
    if (command->journal.isEmpty())
        return nullptr;
    return command;
}

void TreeHistory::run(const QString& text, const std::function<void()>& change)
{
    if (std::unique_ptr<TreeCommand> command = record(text, change))
        undoStack.push(command.release());
}

void TreeHistory::replay(TreeCommand& command, bool forward)
{
    const busy::Scope busy;
    // What the user typed belongs to the tree before the command; the note may leave it.
    storeEditor();
    if (forward) {
        model->redo(command.journal);
        for (SetAsideFolder& folder : command.folders)
            if (!setAsideFolderAgain(folder))
                qWarning().noquote() << "could not set aside" << folder.path << "again";
    } else {
        model->undo(command.journal);
        for (SetAsideFolder& folder : command.folders)
            if (!bringBackFolder(folder))
                qWarning().noquote()
                    << "could not bring back" << folder.path << "from" << folder.keptAt;
    }
    // An undo is a change like any other: it is shown, saved and synchronised.
    const QList<Task*> places = command.journal.places(root);
    model->markChanged(places);
    for (const Task* place : places)
        settings.addChangedId(place->id());
    emit replayed(places.value(0));
    emit saveAvailable(true);
}

bool TreeHistory::linkRefused(const QModelIndex& parent, const QModelIndex& source)
{
    // A link copies the whole subtree under every item of the parent's note, so links to links
    // can grow the tree past what can be shown or saved; such a link is refused before
    // anything changes.
    if (!parent.isValid() || !source.isValid() ||
        linkStaysWithinBounds(root, model->taskFromIndex(parent), model->taskFromIndex(source)))
        return false;
    prompt::warning(tr("Link"),
                    tr("The link was not made: the tree would then hold more than %1 "
                       "items or go more than %2 levels deep, beyond what can be "
                       "shown and saved.")
                        .arg(QString::number(maxTreeItems), QString::number(maxTreeDepth)));
    return true;
}

void TreeHistory::clear()
{
    undoStack.clear();
    emit cleared();
}

QModelIndex TreeHistory::moveTaskRight(const QModelIndex& index)
{
    const busy::Scope busy;
    Report report;
    QModelIndex moved;
    run(tr("move right “%1”").arg(model->taskFromIndex(index)->data->name),
        [&] { moved = model->moveTaskRight(index, &report); });
    prompt::show(report);
    return moved;
}
