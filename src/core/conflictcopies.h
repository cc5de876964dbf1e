#pragma once

#include <QString>

// How the merge driver names the conflict copies it makes, and how it tells of them in its
// output, which the synchronisation script passes on to the program.

// What follows a conflict copy's title: this, the date of the merge and a closing bracket.
inline QString conflictCopyMark()
{
    return QStringLiteral(" (conflict ");
}

// The start of the output line that names one conflict copy; its title follows, on one line.
inline QString conflictCopyLine()
{
    return QStringLiteral("kestrelbook-merge: conflict copy: ");
}
