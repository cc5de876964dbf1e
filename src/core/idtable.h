#pragma once

#include <QHash>
#include <QString>

class TaskData;

// The table of notes by note id, process-wide: one tree is open at a time. Does not own its
// notes; a note leaves it when its last item is destroyed.
extern QHash<QString, TaskData*> itemsById;
void resetTaskGlobals();

// The id for a new note with this title: blanks become "_", and "!" is added until no note has
// it.
QString uniqueId(QString text);
// Gives the note a new id (made unique when taken), and its items ids that follow it.
void changeNoteId(const QString& oldId, const QString& newId);
