#pragma once

#include "imagefolders.h"
#include "prompt.h"
#include "settings.h"
#include "task.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

// The note with this id; a test that renamed it by mistake stops here, not with a crash.
inline TaskData* noteWithId(const QString& id)
{
    TaskData* found = itemsById.value(id);
    if (!found)
        qFatal("no note with id %s", qPrintable(id));
    return found;
}

// One line per message, as ScriptedPrompt::lines gives the boxes that show them.
inline QStringList reportLines(const Report& report)
{
    QStringList result;
    for (const Message& message : report.messages) {
        const char* kind = message.kind == Message::Warning    ? "warning"
                           : message.kind == Message::Critical ? "critical"
                                                               : "other";
        result << QString::fromLatin1(kind) + " | " + message.title + " | " + message.text;
    }
    return result;
}

// Records every box the program shows and answers the questions from a script.
class ScriptedPrompt : public prompt::Handler
{
public:
    struct Shown {
        prompt::Icon icon;
        QString title;
        QString text;
    };

    ScriptedPrompt() { prompt::setHandler(this); }
    ~ScriptedPrompt() override { prompt::setHandler(nullptr); }

    bool show(const prompt::Box& box) override
    {
        shown.append({box.icon, box.title, box.text});
        if (box.buttons == prompt::Buttons::Ok)
            return true;
        return answers.isEmpty() ? box.defaultYes : answers.takeFirst();
    }
    QString openFileName(const prompt::OpenFileRequest& request) override
    {
        fileRequests.append(request.caption);
        return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
    }
    void progress(const QString& text) override { progressShown.append(text); }
    // Each question takes the next answer; none left cancels.
    QString newPassword() override
    {
        ++passwordsAsked;
        return passwordAnswers.isEmpty() ? QString() : passwordAnswers.takeFirst();
    }

    // One line per box shown: kind, title and text, so that a failure shows the whole
    // difference.
    QStringList lines() const
    {
        QStringList result;
        for (const Shown& box : shown) {
            const char* kind = box.icon == prompt::Icon::Warning    ? "warning"
                               : box.icon == prompt::Icon::Critical ? "critical"
                                                                    : "other";
            result << QString::fromLatin1(kind) + " | " + box.title + " | " + box.text;
        }
        return result;
    }

    QList<Shown> shown;
    QList<bool> answers;
    QStringList fileAnswers;
    QStringList fileRequests;
    // Every progress text, an empty one where it ended.
    QStringList progressShown;
    QStringList passwordAnswers;
    int passwordsAsked = 0;
};

// A temporary directory made current for one test, with the process-wide state reset.
class Workspace
{
public:
    Workspace() : previous(QDir::currentPath())
    {
        // What the program keeps in the user's folders (the window's state) goes to Qt's test
        // folders instead.
        QStandardPaths::setTestModeEnabled(true);
        QDir::setCurrent(dir.path());
        resetTaskGlobals();
        resetSettings();
        // The user's trash is no place for a test's folders: a trash of the desktop's layout
        // in the workspace stands in for it.
        previousTrash =
            installTrashMover([trash = path("Trash")](const QString& from, QString* inTrash) {
                const QString name = QFileInfo(from).fileName();
                *inTrash = trash + "/files/" + name;
                QFile info(trash + "/info/" + name + ".trashinfo");
                return QDir().mkpath(trash + "/files") && QDir().mkpath(trash + "/info") &&
                       !QFileInfo::exists(*inTrash) && QDir().rename(from, *inTrash) &&
                       info.open(QIODevice::WriteOnly);
            });
    }
    ~Workspace()
    {
        installTrashMover(previousTrash);
        QDir::setCurrent(previous);
        resetTaskGlobals();
        resetSettings();
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    void write(const QString& name, const QByteArray& bytes) const
    {
        QDir(dir.path()).mkpath(QFileInfo(path(name)).path());
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    static QByteArray read(const QString& fileName)
    {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QString previous;
    TrashMover previousTrash;
    QTemporaryDir dir;
};

// Makes a folder refuse new files, for root too: permission bits where they count, the
// immutable attribute where they do not. Undone when it goes.
class FolderRefusingFiles
{
public:
    explicit FolderRefusingFiles(const QString& path) : path(path)
    {
#ifdef Q_OS_LINUX
        if (geteuid() == 0) {
            setImmutable(true);
            return;
        }
#endif
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
    }
    ~FolderRefusingFiles()
    {
        release();
    }

    bool refuses() const
    {
        QFile probe(path + "/probe");
        if (!probe.open(QIODevice::WriteOnly))
            return true;
        probe.remove();
        return false;
    }

    void release()
    {
#ifdef Q_OS_LINUX
        if (geteuid() == 0) {
            setImmutable(false);
            return;
        }
#endif
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

private:
#ifdef Q_OS_LINUX
    void setImmutable(bool on) const
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return;
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd);
    }
#endif
    QString path;
};
