#include "workspace.h"

#include "filewriter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace workspace
{

namespace
{

bool copyFile(const QString& from, const QString& to, QString* message)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        *message = "cannot read " + from + ": " + source.errorString();
        return false;
    }
    // A file written anew rather than QFile::copy: a copy out of the program's resources
    // would keep their read-only mode, and the user must be able to change every file.
    const filewriter::Result written = filewriter::replaceFile(to, source.readAll());
    if (!written)
        *message = "cannot write " + to + ": " + written.reason;
    return written.ok;
}

bool copyTree(const QString& from, const QString& to, QString* message)
{
    const QDir source(from);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + "/" + source.relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target)) {
                *message = "cannot make the folder " + target;
                return false;
            }
        } else if (!QDir().mkpath(QFileInfo(target).path()) || !copyFile(path, target, message)) {
            if (message->isEmpty())
                *message = "cannot make the folder " + QFileInfo(target).path();
            return false;
        }
    }
    return true;
}

} // namespace

QString defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

Outcome prepare(const QString& folder, const QString& templateFolder, QString* message)
{
    const QFileInfo info(folder);
    if (QFileInfo::exists(folder + "/kbk.ini"))
        return Outcome::Reused;
    if (info.exists() && !info.isDir()) {
        *message = folder + " is a file, not a folder";
        return Outcome::Failed;
    }
    if (info.exists() && !QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot |
                                               QDir::Hidden | QDir::System)) {
        *message = folder +
                   " holds files but no kbk.ini, so it is no workspace; name an empty or new "
                   "folder instead";
        return Outcome::Failed;
    }
    if (!QFileInfo::exists(templateFolder + "/kbk.ini")) {
        *message = "the welcome workspace " + templateFolder + " is missing";
        return Outcome::Failed;
    }

    const QString parent = info.absolutePath();
    if (!QDir().mkpath(parent)) {
        *message = "cannot make the folder " + parent;
        return Outcome::Failed;
    }
    QTemporaryDir building(parent + "/.kestrelbook-new-XXXXXX");
    if (!building.isValid()) {
        *message = "cannot make a folder in " + parent + ": " + building.errorString();
        return Outcome::Failed;
    }
    message->clear();
    if (!copyTree(templateFolder, building.path(), message))
        return Outcome::Failed;
    // An empty folder makes way for the finished copy; rename fails on a non-empty one, so
    // nothing that appeared there in the meantime is lost.
    if (info.exists() && !QDir(parent).rmdir(info.fileName())) {
        *message = "cannot replace the empty folder " + folder;
        return Outcome::Failed;
    }
    if (!QDir().rename(building.path(), info.absoluteFilePath())) {
        *message = "cannot move the new workspace to " + folder;
        return Outcome::Failed;
    }
    building.setAutoRemove(false);
    return Outcome::Created;
}

} // namespace workspace
