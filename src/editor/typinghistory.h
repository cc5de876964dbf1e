#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class TaskData;

// The runs of typing in the notes, oldest first. A run is what the user typed into one note
// until a pause, until the note was left or until a command of the tree came; it is undone and
// done again as a whole. A run keeps only the span of the note's stored text that it changed,
// with the note's title and id before and after it, and finds its note again by that id.
class TypingHistory : public QObject
{
    Q_OBJECT
public:
    explicit TypingHistory(QObject* parent = nullptr);

    // How long typing pauses before its run ends.
    void setPause(int milliseconds) { pause.setInterval(milliseconds); }

    bool isOpen() const { return open; }
    // The id of the note whose run is open.
    QString openNoteId() const { return current.idAfter; }
    // The note took a keystroke: opens a run in it unless one is open, and waits for the pause
    // anew.
    void typed(const TaskData* note);
    // The note of the open run took another id (its title changed).
    void followId(const QString& oldId, const QString& newId);
    // Ends the open run with the note's stored text as it stands now; a run that changed
    // nothing, or whose note is gone, is dropped.
    void close(const TaskData* note);
    // Forgets every run, the open one included: the tree they belong to is gone.
    void clear();

    // Runs recorded, and how many of them are done (the others were undone).
    int count() const { return int(runs.size()); }
    int doneCount() const { return done; }
    // The title the run gave its note, for the name of the undo entry.
    QString title(int run) const;
    // Undoes the last run done, or does the first undone one again, in its note; the note, or
    // null when the note no longer holds what the run left (then nothing changes).
    TaskData* undo();
    TaskData* redo();
    // The cursor's place in the note's text after the last undo or redo: the end of the span.
    int changedAt() const { return lastChangeEnd; }
    // Forgets the undone runs (something new was done), or the oldest run.
    void dropUndone();
    void dropOldest();

signals:
    // A run opened; it counts from now on.
    void opened();
    // The open run was dropped: it changed nothing.
    void dropped();
    // Typing paused long enough to end the run.
    void paused();
    // A title shown for a run may have changed.
    void changed();

private:
    struct Run {
        QString idBefore;
        QString idAfter;
        QString titleBefore;
        QString titleAfter;
        // The text before the run: its span [at, at + removed) became the inserted text.
        qsizetype at = 0;
        QString removed;
        QString inserted;
        size_t hashBefore = 0;
        size_t hashAfter = 0;
    };
    TaskData* apply(Run& run, bool forward);

    QList<Run> runs;
    int done = 0;
    bool open = false;
    Run current;
    QString textBefore;
    QTimer pause;
    int lastChangeEnd = 0;
};
