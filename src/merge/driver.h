#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// kestrelbook-merge as git runs it for a merge driver: BASE OURS THEIRS [PATH] (%O %A %B %P).
namespace merge
{

enum ExitCode {
    Merged = 0,
    // A file is not a tree the program reads: nothing was written, and git leaves its
    // conflict.
    Unreadable = 1,
    WrongArguments = 2,
    // The merged tree could not be written over OURS, which is as it was or whole and new.
    NotWritten = 3,
};

struct DriverRun {
    int exitCode = Merged;
    // What the merge did, or why it did nothing, for the synchronisation's log.
    QString output;
};

// Reads the three files, merges them note by note and writes the result over ours. The name
// is the path that git merges, for the output; an empty base file (a file added on both
// sides) counts as an empty tree.
DriverRun runDriver(const QStringList& arguments, const QDateTime& now);

} // namespace merge
