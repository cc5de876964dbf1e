#include "imagefolders.h"

#include "settings.h"
#include "task.h"

#include <QDir>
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

void removeImageFoldersOfRemovedNotes(const QStringList& noteIds,
                                      const std::function<bool(const QString&)>& askRemoval)
{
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
        if (entries <= 0) {
            QDir().rmdir(path);
            continue;
        }
        if (askRemoval("Folder " + path + " is not empty and contains " + QString::number(entries) +
                       " files! .Delete folder ? "))
            folder.removeRecursively();
    }
}
