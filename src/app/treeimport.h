#pragma once

#include <QModelIndex>
#include <QString>

class Document;
class QWidget;

// File > Import…: a tree from another program's file comes in as one new branch of the open
// tree, in one command that undo takes away with the pictures it brought.
namespace treeimport
{

// Asks for the file (a Markdown or text file stands for the folder that holds it) and imports
// it below the parent (the root for an invalid index). Returns the new branch, or an invalid
// index when nothing came in.
QModelIndex importTree(QWidget* window, Document* doc, const QModelIndex& parent);

// The same for a path already chosen. The reading runs off the GUI thread; a progress bar
// that can cancel it shows once it takes longer than half a second.
QModelIndex importPath(QWidget* window, Document* doc, const QModelIndex& parent,
                       const QString& path);

} // namespace treeimport
