#pragma once

#include "mergetree.h"
#include "outcome.h"

class Task;

#include <QString>

// The plain tree of a database file, read and written by the program's own reader and writer.
namespace merge
{

// Reads the file as the program reads its database, with the same bounds for files from
// elsewhere; a failure with the reader's reason when it is not a tree.
Outcome readTree(const QString& path, Tree& tree);

// The tree below the root as the writer would write it, for code that walks the program's own
// tree (an export from the window).
Tree treeOf(const Task* root);

struct Written : Outcome {
    // Links the reader would pass over, since they would place a note below itself; the file
    // holds the tree without them.
    int droppedLinks = 0;
};

// Writes the tree over the file with the program's writer through the checked replacement,
// once the reader is sure to take the bytes back as this tree. The notes' strings move into
// the items made for the writer.
Written writeTree(Tree tree, const QString& path);

} // namespace merge
