#pragma once

#include <QString>

// A workspace is a folder to start Kestrelbook in: kbk.ini, the tree document it names, the
// database, the image folder and the sync script. These functions make a new one from a
// template folder and never touch a folder that already holds one.
namespace workspace
{

// The per-user data folder of the program, where the workspace lives unless told otherwise.
QString defaultFolder();

enum class Outcome { Created, Reused, Failed };

// Makes `folder` a copy of `templateFolder` when it does not exist or is empty, and leaves
// it alone when it holds kbk.ini. A folder with other files is refused rather than mixed
// with the template. The copy is built beside the folder and renamed into place, so a failed
// run leaves no half workspace. On failure `message` says why.
Outcome prepare(const QString& folder, const QString& templateFolder, QString* message);

} // namespace workspace
