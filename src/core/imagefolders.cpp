#include "imagefolders.h"

#include "settings.h"
#include "task.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

bool isPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == "." || name == ".." || name.contains('/') ||
        name.contains('\\') || name.contains(':') || QDir::isAbsolutePath(name))
        return false;
#ifdef Q_OS_WIN
    // Windows drops trailing dots and blanks, so "..." would name img_dir itself.
    if (name.endsWith('.') || name.endsWith(' '))
        return false;
#endif
    return true;
}

QString imageFolderPath(const QString& folder)
{
    if (settings.img_dir.isEmpty() || !isPlainFileName(folder))
        return {};
    const QString path = settings.img_dir + "/" + folder;
    const QFileInfo info(path);
    if (info.isSymLink() || info.isJunction())
        return {};
    if (!info.exists())
        return path;
    if (!info.isDir() || QFileInfo(info.canonicalFilePath()).absolutePath() !=
                             QDir(settings.img_dir).canonicalPath())
        return {};
    return path;
}

QString imageFilePath(const QString& target)
{
    const QStringList parts = target.split('/');
    if (parts.size() != 2 || !isPlainFileName(parts[1]))
        return {};
    const QString folder = imageFolderPath(parts[0]);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    const QString path = folder + "/" + parts[1];
    const QFileInfo info(path);
    if (info.isSymLink() || info.isJunction() || (info.exists() && !info.isFile()))
        return {};
    return path;
}

namespace
{

TrashMover installedTrashMover;

bool moveToTrash(const QString& path, QString* pathInTrash)
{
    return installedTrashMover ? installedTrashMover(path, pathInTrash)
                               : QFile::moveToTrash(path, pathInTrash);
}

const char* const holdingFolderName = ".removed-images";

bool renameEntry(const QString& from, const QString& to)
{
    return QDir().rename(from, to);
}

// Into the trash, or where there is none (or it refuses), below img_dir's holding folder.
bool setAside(SetAsideFolder& folder)
{
    QString inTrash;
    if (moveToTrash(folder.path, &inTrash)) {
        folder.keptAt = inTrash;
        folder.inHolding = false;
        return true;
    }
    const QString holding = settings.img_dir + "/" + holdingFolderName;
    if (!QDir().mkpath(holding))
        return false;
    const QString name = QFileInfo(folder.path).fileName();
    QString target = holding + "/" + name;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = holding + "/" + name + "." + QString::number(n);
    if (!renameEntry(folder.path, target))
        return false;
    folder.keptAt = target;
    folder.inHolding = true;
    return true;
}

// The desktop's trash records where an entry came from beside it; once the entry is back, the
// record would offer to restore what is no longer there.
void dropTrashRecord(const QString& inTrash)
{
    const QFileInfo entry(inTrash);
    const QString record =
        entry.dir().absoluteFilePath("../info/" + entry.fileName() + ".trashinfo");
    if (QFileInfo(record).isFile())
        QFile::remove(record);
}

} // namespace

TrashMover installTrashMover(TrashMover mover)
{
    std::swap(mover, installedTrashMover);
    return mover;
}

QList<SetAsideFolder>
setAsideImageFoldersOfRemovedNotes(const QStringList& noteIds,
                                   const std::function<bool(const QString&)>& askRemoval)
{
    QList<SetAsideFolder> setAsideFolders;
    for (const QString& id : noteIds) {
        // Still in the tree elsewhere, or a note of the same id came in while a box was open.
        if (itemsById.contains(id))
            continue;
        // A note id comes from the database file, so its folder name must not lead out of
        // img_dir.
        const QString path = imageFolderPath(folderName(id));
        if (path.isEmpty() || !QFileInfo(path).isDir())
            continue;
        QDir folder(path);
        const int entries = int(folder.count()) - 2; // "." and ".." are counted too
        SetAsideFolder setAsideFolder{path, QString(), false};
        if (entries <= 0) {
            if (QDir().rmdir(path))
                setAsideFolders.append(setAsideFolder);
            continue;
        }
        if (askRemoval(QCoreApplication::translate(
                           "ImageFolders",
                           "Folder %1 is not empty and contains %n files! .Delete folder ? ",
                           nullptr, entries)
                           .arg(path)) &&
            setAside(setAsideFolder))
            setAsideFolders.append(setAsideFolder);
    }
    return setAsideFolders;
}

bool bringBackFolder(SetAsideFolder& folder)
{
    if (!folder.away)
        return true;
    if (QFileInfo::exists(folder.path))
        return false;
    if (folder.keptAt.isEmpty()) {
        folder.away = !QDir().mkdir(folder.path);
        return !folder.away;
    }
    if (!renameEntry(folder.keptAt, folder.path))
        return false;
    if (!folder.inHolding)
        dropTrashRecord(folder.keptAt);
    folder.keptAt.clear();
    folder.away = false;
    return true;
}

bool setAsideFolderAgain(SetAsideFolder& folder)
{
    if (folder.away)
        return true;
    const QFileInfo info(folder.path);
    if (!info.isDir() || info.isSymLink())
        return false;
    folder.away = QDir(folder.path).isEmpty() ? QDir().rmdir(folder.path) : setAside(folder);
    return folder.away;
}

void forgetSetAsideFolder(const SetAsideFolder& folder)
{
    if (!folder.away || !folder.inHolding)
        return;
    QDir(folder.keptAt).removeRecursively();
    // The holding folder itself goes with its last entry.
    QDir().rmdir(QFileInfo(folder.keptAt).absolutePath());
}
