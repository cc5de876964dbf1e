#pragma once

#include "outcome.h"

#include <QByteArray>
#include <QString>

class QIODevice;

// The one way the program replaces a file on disk (the database, the backup, the tree
// document): a crash, a full disk or an I/O error reported late must leave the old or the new
// whole file, and be reported as a failure with its reason.
namespace filewriter
{

struct Result : Outcome {
    // Whether the new file took the old one's name; a failure after that leaves the new file
    // in place, unconfirmed.
    bool renamed = false;
};

// Writes every byte in pieces, checking each count: a device that takes fewer bytes than
// offered (a full disk) fails, naming how far it got.
Result writeAll(QIODevice& device, const QByteArray& bytes);

// How a file's bytes compare with the given ones, up to the first difference; a failure when
// opening or reading either side failed.
struct Comparison : Outcome {
    // Whether the file at the path opened.
    bool opened = false;
    bool same = false;
    // The file's size.
    qint64 size = 0;
    // The offset of the first byte that differs, -1 when none does.
    qint64 firstDifference = -1;
    // Whether the file's or the given byte there is a carriage return: only then can the two
    // still be the same text with other line ends.
    bool carriageReturnThere = false;
};

// Reads the file a piece at a time, so that comparing a large file needs no copy of it in
// memory; the same for two files read side by side.
Comparison compareFile(const QString& path, const QByteArray& bytes);
Comparison compareFiles(const QString& path, const QString& otherPath);

// How many bytes a read got.
struct Got : Outcome {
    qint64 count = 0;
};
// Reads up to n bytes, as many as the device gives before its end; a failure when it cannot be
// read.
Got readFully(QIODevice& device, char* to, qint64 n);

// A whole file's bytes.
struct Contents : Outcome {
    QByteArray bytes;
};
// Reads the whole file; a failure when it cannot be opened or read.
Contents readWhole(const QString& path);

// What is at a path: nothing, or something. The system cannot always tell (a folder that may
// not be searched, an input/output error): then the look fails, with the reason, and nothing
// is false.
struct Look : Outcome {
    bool nothing = false;
};
Look lookAt(const QString& path);
// Whether nothing is certainly at the path.
inline bool nothingAt(const QString& path)
{
    return lookAt(path).nothing;
}

// Writes the bytes to a temporary file beside the path (named as removeStrayTemporaries says),
// flushes, syncs and closes it (each checked) and reads it back; only then renames it over the
// path, syncs the folder and reads the file back once more to compare it with the bytes.
Result replaceFile(const QString& path, const QByteArray& bytes);

// Text files (the database, the backup, the tree document) are written with the line ends of
// the platform's text files, as they always were.
QByteArray textFileBytes(const QByteArray& bytes);

// Removes the temporary files that a replacement of the path, killed half-way, left beside it;
// only names that a replacement makes: the file name, ".kbk-tmp-" and six letters or digits.
// Nothing else is touched, however much it looks like a copy of the file.
void removeStrayTemporaries(const QString& path);

} // namespace filewriter
