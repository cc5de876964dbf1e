#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Note titles and image references name folders and files below img_dir. Both can arrive in a
// synchronised database, so a path is built from them only when it stays inside img_dir.

// A name of one entry of a folder: not empty, no separator or drive, not "." or "..".
bool isPlainFileName(const QString& name);

// img_dir + "/" + folder when that is a direct child of img_dir: a plain name that is either
// absent or a real folder (not a link). Empty otherwise, and when img_dir is not set.
QString imageFolderPath(const QString& folder);

// img_dir + "/" + target when the target is folder + "/" + file name, the folder an existing
// direct child of img_dir as above and the file, if present, a plain file (not a link).
// Empty otherwise.
QString imageFilePath(const QString& target);

// Removes the image folders of the notes with these ids that are no longer in the tree: an
// empty one at once, one with files only when askRemoval (given the question) says yes.
void removeImageFoldersOfRemovedNotes(const QStringList& noteIds,
                                      const std::function<bool(const QString&)>& askRemoval);
