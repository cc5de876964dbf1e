#pragma once

#include <QString>

class Task;

// Files come from elsewhere (a synchronised or merged database, a tree document edited by
// hand), so what one may ask of the program is bounded here.

// A few kilobytes of links to links can describe billions of items. Past these bounds the tree
// could not be shown, saved or even held in memory, so reads and link commands stop short.
constexpr qint64 maxTreeItems = 5'000'000;
constexpr int maxTreeDepth = 1000;

// Items in the subtree of the item, the item included; counting stops once past the limit.
qint64 subtreeItems(const Task* item, qint64 limit = maxTreeItems);
// Levels of the subtree of the item: 1 for an item without children.
int subtreeDepth(const Task* item);

// Whether a clone of the source under every item of the parent's note keeps the tree below
// the root within both bounds.
bool linkStaysWithinBounds(const Task* root, const Task* parent, const Task* source);

// Why the path cannot be read as a file: "is a folder", or "is not a regular file (...)" for a
// pipe, a device or a socket, which would make a read wait or never end. Empty for a regular
// file, a symbolic link to one, and a path where nothing exists (the callers report that
// themselves). Looks at the path only; nothing is opened.
QString notRegularFileReason(const QString& path);
