#pragma once

#include "searchquery.h"
#include "treegeneration.h"

#include <QString>
#include <QtGlobal>

#include <utility>
#include <vector>

class Task;
class TaskData;

// The search of one tree as the user types: it marks the items it shows as visible, and keeps
// what it learnt from one text to the next, so that a text that asks for more than the last one
// looks only at the notes that matched, changed or came into the tree since.
//
// It takes the items' visible flags as it left them: whatever else sets them counts as a change
// of the tree's structure (Task::search, Task::clearSearch and each engine's own writes do).
class SearchEngine
{
public:
    // Shows the items below top whose note matches the text (see SearchQuery), and the items
    // above them up to top; hides the others. With an item within, only the notes of its
    // branch (within and the items below it) are looked at, and only the items above within
    // are shown outside it. Returns whether top is shown.
    bool search(Task* top, const QString& text, const Task* within = nullptr);
    // Shows every item below top.
    bool clearSearch(Task* top);
    // How many notes below the top held the last text searched, each counted once however
    // many places it has; 0 after clearing.
    int matchCount() const { return lastMatchCount; }
    // Whether the note matched the last text searched, as it stood then; false after clearing.
    bool found(const TaskData* note) const;
    // The last text searched, read.
    const SearchQuery& query() const { return lastQuery; }

private:
    // The items below the searched root in tree order, kept while the tree stays as it is. A
    // search walks this array rather than the tree, so that the notes and texts still to come
    // can be fetched from memory while the current one is looked at.
    struct FlatItem {
        Task* item;
        TaskData* note;
        int parent; // the index of the parent item, -1 for the root
    };
    struct FlatTree {
        const Task* root = nullptr;
        quint64 changes = 0;
        std::vector<FlatItem> items;
        // Each item's visible flag as the last search or clearing left it.
        std::vector<bool> shown;

        void clear()
        {
            root = nullptr;
            items = {};
            shown = {};
        }
        bool holds(const Task* top) const
        {
            return root == top && changes == TreeGeneration::structure();
        }
    };
    struct SearchRound;

    static void flatten(Task* item, int parent, std::vector<FlatItem>& out);
    FlatTree& flatTreeOf(Task* root);
    static bool noteMatches(TaskData* note, const SearchRound& round);
    // The range of the flattened tree that holds the item and its subtree; the whole tree
    // when the item is not in it.
    static std::pair<int, int> branchRange(const FlatTree& flat, const Task* item);
    // Returns the number of notes that match.
    static int searchFlat(FlatTree& flat, const SearchRound& round);
    // Marks the items' flags as this engine's own, so that another engine over the same tree
    // takes them for a change.
    void ownFlags();

    // The query and round of the last search, kept to narrow the next one down.
    quint32 lastSearchRound = 0;
    // The first of the rounds that end with the last one, all this engine's and none drawn
    // between them, each of which wanted no less than the one before.
    quint32 narrowingSince = 0;
    SearchQuery lastQuery;
    const Task* lastSearchRoot = nullptr;
    const Task* lastSearchWithin = nullptr;
    // The tree's generation at the last search; a search that extends the last one on an
    // unchanged tree need not look below the items that the last one hid.
    quint64 treeChangesAtLastSearch = 0;
    quint64 textChangesAtLastSearch = 0;
    FlatTree flatTree;
    int lastMatchCount = 0;

    // Every search has a number of its own, which it leaves on the notes it looks at. The
    // numbers are drawn for all engines from one sequence: a note that another engine looked
    // at must never pass for one that this engine's last round looked at.
    static inline quint32 searchRounds = 0;
};
