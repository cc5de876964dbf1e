#include "inputlimits.h"

#include "task.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QList>

// Both walks keep their own stack: a tree built from links can be deeper than the call stack.

qint64 subtreeItems(const Task* item, qint64 limit)
{
    // Most links name a note without children: counted without a stack.
    if (item->children.isEmpty())
        return 1;
    qint64 count = 0;
    QList<const Task*> pending{item};
    while (!pending.isEmpty() && count <= limit) {
        const Task* t = pending.takeLast();
        ++count;
        for (const Task* c : t->children)
            pending.append(c);
    }
    return count;
}

int subtreeDepth(const Task* item)
{
    int depth = 0;
    QList<QPair<const Task*, int>> pending{{item, 1}};
    while (!pending.isEmpty()) {
        const auto [t, level] = pending.takeLast();
        depth = qMax(depth, level);
        for (const Task* c : t->children)
            pending.append({c, level + 1});
    }
    return depth;
}

bool linkStaysWithinBounds(const Task* root, const Task* parent, const Task* source)
{
    const qint64 copy = subtreeItems(source);
    const int copyDepth = subtreeDepth(source);
    qint64 total = subtreeItems(root) - 1;
    for (const Task* place : parent->data->items) {
        int depth = 0;
        for (const Task* up = place; up->parent; up = up->parent)
            ++depth;
        total += copy;
        if (total > maxTreeItems || depth + copyDepth > maxTreeDepth)
            return false;
    }
    return true;
}

QString notRegularFileReason(const QString& path)
{
    if (path.isEmpty())
        return {};
    // QFileInfo follows symbolic links; isFile() is true for regular files only.
    const QFileInfo info(path);
    if (!info.exists() || info.isFile())
        return {};
    if (info.isDir())
        return QCoreApplication::translate("InputLimits", "is a folder");
    return QCoreApplication::translate("InputLimits",
                                       "is not a regular file (a pipe, a device or a socket)");
}
