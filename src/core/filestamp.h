#pragma once

#include <QDateTime>
#include <QString>

// A file's modification time and size, as taken when the program read or wrote the file: what
// tells a later rewrite by another program. Times in milliseconds can stay equal across quick
// rewrites; sizes rarely do, so the two are compared together.
struct FileStamp {
    QDateTime time;
    qint64 size = -1;
};

FileStamp stampOf(const QString& path);

inline bool operator==(const FileStamp& a, const FileStamp& b)
{
    return a.time == b.time && a.size == b.size;
}
inline bool operator!=(const FileStamp& a, const FileStamp& b)
{
    return !(a == b);
}
