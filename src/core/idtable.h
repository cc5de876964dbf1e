#pragma once

#include <QHash>
#include <QString>

class TaskData;

// The table of notes by note id, process-wide: one tree is open at a time. Does not own its
// notes; a note leaves it when its last item is destroyed.
extern QHash<QString, TaskData*> itemsById;
void resetTaskGlobals();

// The ids of notes that a command took out of the tree and may bring back: no other note may take
// one of them meanwhile. Counted, as a file may hold one id twice.
void holdId(const QString& id);
void releaseId(const QString& id);

// The id that a title makes: without "!", which only tells apart ids taken, and with "_" for
// each blank.
QString idForTitle(QString title);
// The id for a new note with this title: the title's id, with "!" added until no note has it,
// in the tree or held for one that may come back.
QString uniqueId(QString text);
// Gives the note a new id (made unique when taken), and its items ids that follow it.
void changeNoteId(const QString& oldId, const QString& newId);
