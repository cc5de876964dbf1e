#pragma once

#include "conflictcopies.h"
#include "task.h"
#include "treesnapshot.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The three-way merge of trees, note by note, on a plain form of the tree that holds what the
// database file holds and nothing of the program's items.
namespace merge
{

// A note's content: what the file keeps of it.
using Note = NoteValues;

// A tree as the database file holds it. Note 0 is the root (only its name counts). Every other
// note stands in full below its home and as a link below every other note whose children
// name it; a note's children are in order, those standing in full first, as the reader makes
// them. Ids are unique, and each note is numbered after its home.
struct Tree {
    QList<Note> notes;
    QList<int> home; // -1 for the root
    QList<QList<int>> children;

    int size() const { return int(notes.size()); }
    bool isLink(int parent, int child) const { return home[child] != parent; }
    // Adds a note in full at the end of the parent's children; returns its number.
    int add(Note note, int parent);
    // An empty tree: the root alone, named as the program names a new one.
    static Tree empty();
};

// What a merge did, for the log of the synchronisation.
struct Summary {
    int notes = 0;              // notes in the result, the root not counted
    int fromOurs = 0;           // notes that took a change made on our side
    int fromTheirs = 0;         // notes that took a change made on their side
    int added = 0;              // notes new on either side
    int removed = 0;            // notes of the base that neither side kept
    int keptRemoved = 0;        // notes removed on one side and kept for the other's changes
    int conflictCopies = 0;     // notes changed on both sides differently
    int mergedInside = 0;       // notes whose text both sides changed, merged by lines
    int droppedLinks = 0;       // links left out because they would place a note below itself
    QStringList conflictTitles; // the titles of the copies
};

struct Result {
    Tree tree;
    Summary summary;
};

// The text that marks a conflict copy's title, followed by the date and a closing bracket.
inline QString conflictMark()
{
    return conflictCopyMark();
}

// Merges the changes that ours and theirs made to base. Notes are told apart by id; a note whose
// id changed on one side with its title (the program follows the title with the id) is found
// again by its place and the rest of its text. Conflict copies are dated with now.
Result mergeTrees(const Tree& base, const Tree& ours, const Tree& theirs, const QDateTime& now);

} // namespace merge
