#pragma once

class Document;
class QWidget;
class Task;

// File > Export…: the tree, or the branch of an item, written as a Markdown folder, one HTML
// page, a PDF or an OPML outline, chosen by the kind of file picked in the dialog.
namespace treeexport
{

// Asks where to write and writes there off the GUI thread, with a progress bar that can
// cancel it; branch null for the whole tree. The dialog starts in the folder used last.
// Protected notes stay closed: they are written with their title alone.
void exportTree(QWidget* window, Document* doc, const Task* branch);

} // namespace treeexport
