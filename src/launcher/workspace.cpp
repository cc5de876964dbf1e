/*
 * Turns a template folder into a new workspace, or finds that the target already is one. prepare
 * first runs checks that write nothing, then has copyTree fill a temporary folder beside the
 * target, and finally renames that folder into place. copyTree walks the template and hands each
 * file to copyFile. The helpers return false on failure and leave the reason in the shared
 * message, which prepare passes on to its caller.
 */
#include "workspace.h"

#include "filewriter.h"

#include <QCoreApplication>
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

// The launcher prints these for the user who started it.
struct Workspace {
    Q_DECLARE_TR_FUNCTIONS(Workspace)
};

// Reads the whole source into memory and hands it to replaceFile in one piece; message is written
// only on failure.
bool copyFile(const QString& from, const QString& to, QString* message)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        *message = Workspace::tr("cannot read %1: %2").arg(from, source.errorString());
        return false;
    }
    // A file written anew rather than QFile::copy: a copy out of the program's resources
    // would keep their read-only mode, and the user must be able to change every file.
    const filewriter::Result written = filewriter::replaceFile(to, source.readAll());
    if (!written)
        *message = Workspace::tr("cannot write %1: %2").arg(to, written.reason);
    return written.ok;
}

bool copyTree(const QString& from, const QString& to, QString* message)
{
    const QDir source(from);
    // Hidden entries are listed too, so dot files of the template are copied. Folders are entries
    // of their own, so an empty one is made as well.
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The path below the template is kept: with from ":/welcome/en" and to "/tmp/w",
        // ":/welcome/en/images/a.png" becomes "/tmp/w/images/a.png".
        const QString target = to + "/" + source.relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target)) {
                *message = Workspace::tr("cannot make the folder %1").arg(target);
                return false;
            }
        } else if (!QDir().mkpath(QFileInfo(target).path()) || !copyFile(path, target, message)) {
            // An empty message means that mkpath failed, as copyFile sets one whenever it fails.
            // This holds only if message was empty when copyTree was called, which prepare sees
            // to.
            if (message->isEmpty())
                *message = Workspace::tr("cannot make the folder %1").arg(QFileInfo(target).path());
            return false;
        }
    }
    return true;
}

} // namespace

QString defaultFolder()
{
    // Qt derives this path from the application name, so the name must be set before the call. The
    // result is empty when the system names no such folder.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

Outcome prepare(const QString& folder, const QString& templateFolder, QString* message)
{
    const QFileInfo info(folder);
    if (QFileInfo::exists(folder + "/kbk.ini"))
        return Outcome::Reused;
    if (info.exists() && !info.isDir()) {
        *message = Workspace::tr("%1 is a file, not a folder").arg(folder);
        return Outcome::Failed;
    }
    // Hidden and system entries count, so a folder with nothing but a dot file is refused too.
    if (info.exists() && !QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot |
                                               QDir::Hidden | QDir::System)) {
        *message =
            Workspace::tr("%1 holds files but no kbk.ini, so it is no workspace; name an empty "
                          "or new folder instead")
                .arg(folder);
        return Outcome::Failed;
    }
    // Checked before anything is made on disk, so a missing template leaves no trace.
    if (!QFileInfo::exists(templateFolder + "/kbk.ini")) {
        *message = Workspace::tr("the welcome workspace %1 is missing").arg(templateFolder);
        return Outcome::Failed;
    }

    const QString parent = info.absolutePath();
    if (!QDir().mkpath(parent)) {
        *message = Workspace::tr("cannot make the folder %1").arg(parent);
        return Outcome::Failed;
    }
    // Made in the target's own parent, so the final rename stays within one folder. Until
    // setAutoRemove(false), each return below deletes it with what was copied so far.
    QTemporaryDir building(parent + "/.kestrelbook-new-XXXXXX");
    if (!building.isValid()) {
        *message =
            Workspace::tr("cannot make a folder in %1: %2").arg(parent, building.errorString());
        return Outcome::Failed;
    }
    message->clear();
    if (!copyTree(templateFolder, building.path(), message))
        return Outcome::Failed;
    // An empty folder makes way for the finished copy; rename fails on a non-empty one, so
    // nothing that appeared there in the meantime is lost.
    if (info.exists() && !QDir(parent).rmdir(info.fileName())) {
        *message = Workspace::tr("cannot replace the empty folder %1").arg(folder);
        return Outcome::Failed;
    }
    if (!QDir().rename(building.path(), info.absoluteFilePath())) {
        *message = Workspace::tr("cannot move the new workspace to %1").arg(folder);
        return Outcome::Failed;
    }
    // The folder now stands under its final name, so the destructor has nothing left to remove.
    building.setAutoRemove(false);
    return Outcome::Created;
}

} // namespace workspace
