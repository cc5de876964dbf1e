/*
 * Reads a file's stamp; a missing file gives an invalid time and size 0, not the default -1.
 */
#include "filestamp.h"

#include <QFileInfo>

FileStamp stampOf(const QString& path)
{
    const QFileInfo now(path);
    return {now.lastModified(), now.size()};
}
