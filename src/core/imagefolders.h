#pragma once

#include <QList>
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

// An image folder that left img_dir with the notes that used it, kept where it can come back
// from while their removal can be undone: in the desktop's trash, else in a hidden holding
// folder below img_dir. An empty folder is removed and made again.
struct SetAsideFolder {
    QString path;
    QString keptAt; // empty for an empty folder
    bool inHolding = false;
    bool away = true; // false while an undo has it back in its place
};

// Sets aside the image folders of the notes with these ids that are no longer in the tree: an
// empty one at once, one with files only when askRemoval (given the question) says yes.
QList<SetAsideFolder>
setAsideImageFoldersOfRemovedNotes(const QStringList& noteIds,
                                   const std::function<bool(const QString&)>& askRemoval);
// Puts the folder back in its place; false, with the folder left where it is kept, when that
// place has been taken meanwhile.
bool bringBackFolder(SetAsideFolder& folder);
// Sets it aside again once it is back; false when it cannot be moved.
bool setAsideFolderAgain(SetAsideFolder& folder);
// The removal can no longer be undone: a folder in the holding folder goes for good, one in
// the desktop's trash stays there for the user.
void forgetSetAsideFolder(const SetAsideFolder& folder);

// Moves a file or folder to a trash and says where it went there.
using TrashMover = std::function<bool(const QString& path, QString* pathInTrash)>;
// Sends the folders set aside to this mover rather than to the desktop's trash, so that tests
// need not touch the user's; an empty one restores the desktop's trash. Gives back the mover it
// replaces.
TrashMover installTrashMover(TrashMover mover);
