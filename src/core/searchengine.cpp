#include "searchengine.h"

#include "memoryhints.h"
#include "task.h"

namespace
{

bool markMatches(Task* item, const SearchQuery& query)
{
    bool below = false;
    for (Task* c : item->children)
        below |= markMatches(c, query);
    item->visible = below || query.matches(item->data);
    return item->visible;
}

void showAll(Task* item)
{
    item->visible = true;
    for (Task* c : item->children)
        showAll(c);
}

} // namespace

// Looks at every item afresh and keeps nothing: the engine's results without its caches.
bool Task::search(const QString& text)
{
    // The flags change behind any engine's back.
    TreeGeneration::structureChanged();
    return markMatches(this, SearchQuery(text));
}

bool Task::clearSearch()
{
    TreeGeneration::structureChanged();
    showAll(this);
    return true;
}

struct SearchEngine::SearchRound {
    const SearchQuery& query;
    quint32 number;
    // The notes that lacked the wanted words in a round from narrowed on, before narrowedEnd,
    // still lack them; none when narrowed is 0.
    quint32 narrowed;
    quint32 narrowedEnd;
    // Whatever that round hid stays hidden, subtrees included.
    bool hiddenStayHidden;
    // The items [from, to) of the flattened tree are looked at; the others are shown only
    // above a match.
    int from;
    int to;
};

void SearchEngine::flatten(Task* item, int parent, std::vector<FlatItem>& out)
{
    const int index = int(out.size());
    out.push_back({item, item->data, parent});
    // The children are asked for together rather than one miss after another.
    for (const Task* c : item->children)
        prefetch(c);
    for (Task* c : item->children)
        flatten(c, index, out);
}

// The items below the root in tree order, each after its parent; made anew after any change
// of the tree.
SearchEngine::FlatTree& SearchEngine::flatTreeOf(Task* root)
{
    if (!flatTree.holds(root)) {
        const size_t before = flatTree.items.size();
        flatTree.clear();
        flatTree.items.reserve(before);
        flatten(root, -1, flatTree.items);
        flatTree.shown.resize(flatTree.items.size());
        for (size_t i = 0; i < flatTree.items.size(); ++i)
            flatTree.shown[i] = flatTree.items[i].item->visible;
        flatTree.root = root;
        flatTree.changes = TreeGeneration::structure();
    }
    return flatTree;
}

// Whether the note matches; a note is looked at once per round, however many items it has.
bool SearchEngine::noteMatches(TaskData* note, const SearchRound& round)
{
    if (note->searchRound != round.number) {
        const bool stillLacking = round.narrowed != 0 && note->searchRound >= round.narrowed &&
                                  note->searchRound < round.narrowedEnd && !note->searchWanted;
        note->searchWanted = !stillLacking && round.query.holdsWanted(note);
        note->searchHit = note->searchWanted && !round.query.holdsUnwanted(note);
        note->searchRound = round.number;
    }
    return note->searchHit;
}

bool SearchEngine::found(const TaskData* note) const
{
    return lastSearchRound != 0 && note->searchRound == lastSearchRound && note->searchHit;
}

// In tree order an item's subtree follows it directly and ends at the first item whose parent
// stands before the item.
std::pair<int, int> SearchEngine::branchRange(const FlatTree& flat, const Task* item)
{
    const int n = int(flat.items.size());
    int from = 0;
    while (from < n && flat.items[size_t(from)].item != item)
        ++from;
    if (from == n)
        return {0, n};
    int to = from + 1;
    while (to < n && flat.items[size_t(to)].parent >= from)
        ++to;
    return {from, to};
}

// An item is shown when its note matches or an item below it is shown. The items are taken
// last first, so that every child is settled before its parent; a hidden item hides its
// whole subtree, so an item that the last round hid can be passed over on its own.
int SearchEngine::searchFlat(FlatTree& flat, const SearchRound& round)
{
    int matches = 0;
    const std::vector<FlatItem>& items = flat.items;
    std::vector<bool>& shown = flat.shown;
    const int n = int(items.size());
    std::vector<bool> below(size_t(n), false);
    // How far ahead the notes, and then their titles and texts, are asked for.
    constexpr int noteAhead = 16;
    constexpr int textAhead = 8;
    auto skipped = [&](int i) {
        return (round.hiddenStayHidden && !shown[size_t(i)]) || i < round.from || i >= round.to;
    };
    for (int i = n - 1; i >= 0; --i) {
        if (i >= noteAhead && !skipped(i - noteAhead)) {
            const TaskData* ahead = items[size_t(i - noteAhead)].note;
            prefetch(&ahead->searchRound);
            prefetch(&ahead->text);
        }
        if (i >= textAhead && !skipped(i - textAhead)) {
            const TaskData* ahead = items[size_t(i - textAhead)].note;
            if (ahead->searchRound != round.number) {
                prefetch(ahead->name.constData());
                if (round.query.readsTexts())
                    prefetch(ahead->text.constData());
            }
        }
        const FlatItem& entry = items[size_t(i)];
        bool visible = false;
        if (i < round.from || i >= round.to) {
            // Outside the branch searched: only the items that lead down to it show.
            visible = below[size_t(i)];
        } else if (!skipped(i)) {
            // Asked even where a shown item below decides already, so that every match counts;
            // a note with several places counts at the first of them that the round looks at.
            const bool firstLook = entry.note->searchRound != round.number;
            const bool match = noteMatches(entry.note, round);
            if (match && firstLook && entry.parent >= 0)
                ++matches;
            visible = below[size_t(i)] || match;
        }
        if (visible && entry.parent >= 0)
            below[size_t(entry.parent)] = true;
        if (shown[size_t(i)] != visible) {
            shown[size_t(i)] = visible;
            entry.item->visible = visible;
        }
    }
    return matches;
}

void SearchEngine::ownFlags()
{
    TreeGeneration::structureChanged();
    flatTree.changes = TreeGeneration::structure();
}

// A note that lacked the words the last search wanted lacks those of a search that wants more,
// so such a search looks only at the notes that held them, changed or came into the tree since;
// when it asks for no less in every term, whatever the last search hid stays hidden too.
bool SearchEngine::search(Task* top, const QString& text, const Task* within)
{
    const SearchQuery query(text);
    const bool narrows = lastSearchRound != 0 && query.wantedNarrow(lastQuery);
    const bool unchanged = narrows && query.narrows(lastQuery) && lastSearchRoot == top &&
                           lastSearchWithin == within &&
                           TreeGeneration::structure() == treeChangesAtLastSearch &&
                           TreeGeneration::texts() == textChangesAtLastSearch;
    // The rounds of the chain that ends with the last one are all this engine's, numbered one
    // after another, each wanting no less than the one before: a note that lacked the words of
    // any of them lacks these. (A round that skipped the hidden items left their notes with the
    // number of an earlier one.) A round drawn by another engine in between ends the chain.
    const bool nothingBetween = searchRounds == lastSearchRound;
    quint32 narrowed = narrows ? (nothingBetween ? narrowingSince : lastSearchRound) : 0;
    const quint32 narrowedEnd = lastSearchRound + 1;
    if (++searchRounds == 0) {
        ++searchRounds;
        narrowed = 0;
    }
    if (!narrows || !nothingBetween || narrowed == 0)
        narrowingSince = searchRounds;
    FlatTree& flat = flatTreeOf(top);
    const auto [from, to] =
        within ? branchRange(flat, within) : std::pair<int, int>{0, int(flat.items.size())};
    lastMatchCount =
        searchFlat(flat, {query, searchRounds, narrowed, narrowedEnd, unchanged, from, to});
    ownFlags();
    lastSearchRound = searchRounds;
    lastQuery = query;
    lastSearchRoot = top;
    lastSearchWithin = within;
    treeChangesAtLastSearch = TreeGeneration::structure();
    textChangesAtLastSearch = TreeGeneration::texts();
    return top->visible;
}

bool SearchEngine::clearSearch(Task* top)
{
    lastMatchCount = 0;
    lastSearchRound = 0;
    narrowingSince = 0;
    lastQuery = SearchQuery();
    lastSearchRoot = nullptr;
    lastSearchWithin = nullptr;
    if (flatTree.holds(top)) {
        // Only the hidden items need a write.
        for (size_t i = 0; i < flatTree.items.size(); ++i)
            if (!flatTree.shown[i]) {
                flatTree.shown[i] = true;
                flatTree.items[i].item->visible = true;
            }
        ownFlags();
        return true;
    }
    // The items change behind the flattened tree's back.
    flatTree.clear();
    return top->clearSearch();
}
