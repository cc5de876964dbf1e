#pragma once

#include "imported.h"
#include "mergetree.h"
#include "outcome.h"

#include <QList>
#include <QString>

#include <functional>

// What every export shares: the part of the tree it writes, the text it may show of a
// protected note, the pictures a text shows, and the caller's progress and cancel.
namespace convert
{

// The password to try on a protected note, or an empty string to leave it closed.
using PasswordQuestion = std::function<QString(const merge::Note& note)>;

struct ExportOptions {
    // The folder that picture references in the notes' texts are relative to.
    QString imageFolder;
    // The id of the note whose branch is written; empty for the whole tree.
    QString branch;
    // Without it, protected notes stay closed.
    PasswordQuestion password;
    // Told how many notes are done of how many; false cancels the export.
    Progress progress;
    // Whether an existing output is replaced.
    bool force = false;
};

struct ExportResult : Outcome {
    int notes = 0;
    int clones = 0;
    int pictures = 0;
    // Protected notes written with their title alone.
    int closed = 0;
    bool cancelled = false;

    static ExportResult failed(const Outcome& outcome)
    {
        ExportResult result;
        static_cast<Outcome&>(result) = outcome;
        return result;
    }
};

// The part of the tree that an export writes. Every note in it stands in full at one place,
// below its home there (0 for a note at the top of the export), and as a clone elsewhere.
struct Outline {
    const merge::Tree* tree = nullptr;
    QList<int> top;
    // Per note of the tree: its home in the export, -1 when the note is not in it.
    QList<int> home;
    // The notes in the order they stand in full, depth first.
    QList<int> order;

    bool contains(int note) const { return home[note] >= 0; }
    bool isClone(int parent, int child) const { return home[child] != parent; }
    // The children of a note (or of the top, for 0) in the export.
    const QList<int>& childrenOf(int note) const { return note == 0 ? top : tree->children[note]; }
};

struct OutlineResult : Outcome {
    Outline outline;
};

// The whole tree, or the branch of the note with this id (an item id names its note).
OutlineResult outlineOf(const merge::Tree& tree, const QString& branch);

// A note's text as an export may show it: a protected note opened by its password, else its
// title and a sentence that it is protected.
struct ShownText {
    QString text;
    bool sealed = false; // the note is protected
    bool closed = false; // and stays closed
};
ShownText shownText(const merge::Note& note, const PasswordQuestion& password);

// A picture reference "![alt](target)" in a text whose file lies inside the image folder.
struct PictureReference {
    qsizetype targetStart = 0; // where the target starts in the text
    qsizetype targetLength = 0;
    QString target;
    QString alt;
    QString path; // the file
};
QList<PictureReference> pictureReferences(const QString& text, const QString& imageFolder);

// The files in the image folder of a protected note that stays closed: its references are
// sealed, so the folder named after its title stands for them.
QList<PictureReference> picturesOfClosedNote(const merge::Note& note, const QString& imageFolder);

// Counts a note done and asks the caller whether to go on.
class Steps
{
public:
    Steps(const Progress& progress, int total) : progress(progress), total(total) {}
    bool next()
    {
        ++done;
        return !progress || (done % 64 != 0 && done != total) || progress(done, total);
    }

private:
    const Progress& progress;
    int total;
    int done = 0;
};

ExportResult cancelledExport();

} // namespace convert
