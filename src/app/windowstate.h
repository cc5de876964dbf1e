#pragma once

#include <QString>

// Where the window keeps its size and place, its splitter, its columns and its open branches
// between runs: in the user's configuration folder, one group for each workspace (the folder
// the program starts in), apart from the tree document, whose keys are the tree's own.
namespace windowstate
{

QString file();
// The group of a workspace: named by a digest of its absolute path, since a path's slashes
// would nest groups; the path itself is kept inside as "path".
QString group(const QString& workspace);

} // namespace windowstate
