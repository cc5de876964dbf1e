#pragma once

#include <QtGlobal>

// How often the items of the trees and the titles and texts of their notes changed. A search
// keeps what it learnt while both stay as it saw them last.
//
// The counts are kept for the whole process rather than per tree: an item or a note does not
// know which tree it stands in, and counting must stay one increment, as it happens on every
// change of a planned sum. Sharing is harmless because the counts are only ever compared for
// equality with a value read earlier: a change in another tree costs at most one search that
// does not narrow.
class TreeGeneration
{
public:
    // Items made, destroyed or moved, planned sums forgotten, or visible flags set by anything
    // but the search that reads the count.
    static quint64 structure() { return structureCount; }
    // Titles and texts set.
    static quint64 texts() { return textCount; }

    static void structureChanged() { ++structureCount; }
    static void textsChanged() { ++textCount; }

private:
    static inline quint64 structureCount = 0;
    static inline quint64 textCount = 0;
};
