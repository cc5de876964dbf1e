#include "writerplan.h"

#include "treesnapshot.h"

#include <utility>

namespace
{

// Each note is written in full once, as a "task" element, and as a "link" at every other
// place; the reader gives each clone the subtree of the full place again.
//
// The full place is the note's first item when the walk of the written tree (which does not
// go below links) reaches it, so that such files come out as they always have. Removals and
// moves can leave a first item below a link; the note is then written in full at the first
// place where the walk meets it. A note that stands only below links (clones that differ
// after moves) is written in full at the end of the element of the note whose link hides it,
// so that it comes back under every clone of that note rather than being lost.
class TreeWriter
{
public:
    explicit TreeWriter(const TreeSnapshot& tree)
        : tree(tree), fullPlace(tree.firstItems), elements(tree.notes.size(), -1)
    {
        moveFullPlaces();
    }

    // The plan's first element is the top one, for the root.
    int top()
    {
        plan.push_back({-1, false});
        return 0;
    }

    void write(int parent, int item, bool firstMeetingIsFull = false)
    {
        const int note = noteOf(item);
        const bool full = elements[size_t(note)] < 0 && (firstMeetingIsFull || isFullPlace(item));
        if (!full) {
            append(parent, item, true);
            if (hasChildren(item))
                links.push_back(item);
            return;
        }
        const int element = append(parent, item, false);
        elements[size_t(note)] = element;
        for (const int child : childrenOf(item))
            write(element, child, firstMeetingIsFull);
    }

    // Writes the notes that stand only below links; see above.
    void writeHiddenNotes()
    {
        for (size_t i = 0; i < links.size(); ++i) {
            const int link = links[i];
            for (const int child : childrenOf(link))
                writeHidden(elements[size_t(noteOf(link))], child);
        }
    }

    std::vector<PlannedItem> takePlan() { return std::move(plan); }

private:
    // The item indices of an item's children, in their order.
    struct Children {
        int first;
        int count;
        struct Iterator {
            int at;
            int operator*() const { return at; }
            Iterator& operator++()
            {
                ++at;
                return *this;
            }
            bool operator!=(const Iterator& other) const { return at != other.at; }
        };
        Iterator begin() const { return {first}; }
        Iterator end() const { return {first + count}; }
    };
    Children childrenOf(int item) const
    {
        const TreeSnapshot::Item& entry = tree.items[size_t(item)];
        return {entry.firstChild, entry.childCount};
    }
    int noteOf(int item) const { return tree.items[size_t(item)].note; }
    bool hasChildren(int item) const { return tree.items[size_t(item)].childCount > 0; }
    bool isFullPlace(int item) const { return fullPlace[size_t(noteOf(item))] == item; }

    // The first item of each note that the walk meets at a place that is not the note's full
    // one, in the order of the walk.
    void findPlaces(int item, std::vector<int>& firstMet, std::vector<int>& metNotes) const
    {
        for (const int child : childrenOf(item)) {
            if (isFullPlace(child)) {
                findPlaces(child, firstMet, metNotes);
            } else if (firstMet[size_t(noteOf(child))] < 0) {
                firstMet[size_t(noteOf(child))] = child;
                metNotes.push_back(noteOf(child));
            }
        }
    }

    // Whether the walk reaches the note's full place: it does when every item above that place
    // is its own note's full place.
    bool walkReaches(int note) const
    {
        for (int t = tree.items[size_t(fullPlace[size_t(note)])].parent; t > 0;
             t = tree.items[size_t(t)].parent)
            if (!isFullPlace(t))
                return false;
        return true;
    }

    // Each round moves a note whose first item the walk missed to the first place where it met
    // the note; that opens the subtree there to the walk, which may meet further such notes.
    void moveFullPlaces()
    {
        for (;;) {
            std::vector<int> firstMet(tree.notes.size(), -1);
            std::vector<int> metNotes;
            findPlaces(0, firstMet, metNotes);
            bool more = false;
            for (const int note : metNotes)
                if (!walkReaches(note)) {
                    fullPlace[size_t(note)] = firstMet[size_t(note)];
                    more = true;
                }
            if (!more)
                return;
        }
    }

    int append(int parent, int item, bool link)
    {
        const int index = int(plan.size());
        plan.push_back({item, link});
        PlannedItem& p = plan[size_t(parent)];
        if (p.lastChild < 0)
            p.firstChild = index;
        else
            plan[size_t(p.lastChild)].next = index;
        p.lastChild = index;
        return index;
    }

    void writeHidden(int host, int item)
    {
        if (host < 0)
            return;
        const int element = elements[size_t(noteOf(item))];
        if (element < 0) {
            write(host, item, true);
            return;
        }
        for (const int child : childrenOf(item))
            writeHidden(element, child);
    }

    const TreeSnapshot& tree;
    // Each note's full place, its first item unless the walk cannot reach that.
    std::vector<int> fullPlace;
    // The element that each note was written in full as, -1 while it has none.
    std::vector<int> elements;
    std::vector<int> links; // written as links, with items below them
    std::vector<PlannedItem> plan;
};

} // namespace

std::vector<PlannedItem> planItems(const TreeSnapshot& tree)
{
    TreeWriter writer(tree);
    const int top = writer.top();
    const TreeSnapshot::Item& root = tree.items[0];
    for (int child = root.firstChild; child < root.firstChild + root.childCount; ++child)
        writer.write(top, child);
    writer.writeHiddenNotes();
    return writer.takePlan();
}
