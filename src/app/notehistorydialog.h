#pragma once

#include "historystore.h"

#include <QDialog>

#include <functional>

class QListWidget;
class QTextBrowser;
class QUndoStack;
class Task;

// Edit > Note history…: the current note's saved versions, newest first, with a preview of
// the chosen one in which what differs from today's text is marked.
class NoteHistoryDialog : public QDialog
{
    Q_OBJECT
public:
    NoteHistoryDialog(QList<persistence::NoteVersion> versions, const QString& today,
                      QWidget* parent = nullptr);

    // The version that Restore took; none (nullptr) otherwise.
    const persistence::NoteVersion* restored() const;

    // The version's text as HTML, its lines that today's text lacks marked as added and today's
    // lines that it lacks marked as gone, in their order.
    static QString differences(const QString& version, const QString& today);

private:
    void showVersion(int row);

    QList<persistence::NoteVersion> versions;
    QString today;
    QListWidget* list;
    QTextBrowser* preview;
};

// Puts the version's title and text in the note's place as one command of the tree's history,
// which undo takes back. Each way, store runs first (to keep what the editor holds) and shown
// after, to show the note again.
void restoreVersion(QUndoStack* history, Task* item, const persistence::NoteVersion& version,
                    const std::function<void()>& store, const std::function<void()>& shown);
