#include "writerplan.h"

#include "task.h"

#include <QHash>
#include <QList>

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
using FullPlaces = QHash<const TaskData*, const Task*>;

bool isFirstFullPlace(const Task* item, const FullPlaces& moved)
{
    return moved.value(item->data, item->data->items.first()) == item;
}

// The first item of each note that the walk meets at a place that is not the note's full one.
void findPlaces(const Task* item, const FullPlaces& moved, FullPlaces& firstMet)
{
    for (const Task* child : item->children) {
        if (isFirstFullPlace(child, moved))
            findPlaces(child, moved, firstMet);
        else if (!firstMet.contains(child->data))
            firstMet.insert(child->data, child);
    }
}

// Whether the walk reaches the note's full place: it does when every item above that place is
// its own note's full place.
bool walkReaches(const TaskData* note, const FullPlaces& moved)
{
    for (const Task* t = moved.value(note, note->items.first())->parent; t && t->parent;
         t = t->parent)
        if (!isFirstFullPlace(t, moved))
            return false;
    return true;
}

// Each round moves a note whose first item the walk missed to the first place where it met
// the note; that opens the subtree there to the walk, which may meet further such notes.
FullPlaces movedFullPlaces(const Task* root)
{
    FullPlaces moved;
    for (;;) {
        FullPlaces firstMet;
        findPlaces(root, moved, firstMet);
        bool more = false;
        for (auto it = firstMet.cbegin(); it != firstMet.cend(); ++it)
            if (!walkReaches(it.key(), moved)) {
                moved.insert(it.key(), it.value());
                more = true;
            }
        if (!more)
            return moved;
    }
}

class TreeWriter
{
public:
    explicit TreeWriter(const Task* root) : moved(movedFullPlaces(root)) {}

    // The plan's first element is the top one, for the root.
    int top()
    {
        plan.push_back({nullptr, false});
        return 0;
    }

    void write(int parent, const Task* item, bool firstMeetingIsFull = false)
    {
        const TaskData* note = item->data;
        const bool full =
            elementOf(note) < 0 && (firstMeetingIsFull || isFirstFullPlace(item, moved));
        if (!full) {
            append(parent, item, true);
            if (!item->children.isEmpty())
                links.append(item);
            return;
        }
        const int element = append(parent, item, false);
        note->walkMark = element + 1;
        for (const Task* child : item->children)
            write(element, child, firstMeetingIsFull);
    }

    // Writes the notes that stand only below links; see above.
    void writeHiddenNotes()
    {
        for (int i = 0; i < links.size(); ++i) {
            const Task* link = links.at(i);
            for (const Task* child : link->children)
                writeHidden(elementOf(link->data), child);
        }
    }

    std::vector<PlannedElement> takePlan() { return std::move(plan); }

private:
    int append(int parent, const Task* item, bool link)
    {
        const int index = int(plan.size());
        plan.push_back({item, link});
        PlannedElement& p = plan[size_t(parent)];
        if (p.lastChild < 0)
            p.firstChild = index;
        else
            plan[size_t(p.lastChild)].next = index;
        p.lastChild = index;
        return index;
    }

    void writeHidden(int host, const Task* item)
    {
        if (host < 0)
            return;
        const int element = elementOf(item->data);
        if (element < 0) {
            write(host, item, true);
            return;
        }
        for (const Task* child : item->children)
            writeHidden(element, child);
    }

    // The element that the note was written in full as, -1 while it has none. The mark of each
    // note leads there; one that an earlier walk left behind leads elsewhere or past the end.
    int elementOf(const TaskData* note) const
    {
        const int element = note->walkMark - 1;
        return element > 0 && size_t(element) < plan.size() && !plan[size_t(element)].link &&
                       plan[size_t(element)].item->data == note
                   ? element
                   : -1;
    }

    const FullPlaces moved;
    QList<const Task*> links; // written as links, with items below them
    std::vector<PlannedElement> plan;
};

} // namespace

std::vector<PlannedElement> planElements(const Task* root)
{
    TreeWriter writer(root);
    const int top = writer.top();
    for (const Task* child : root->children)
        writer.write(top, child);
    writer.writeHiddenNotes();
    return writer.takePlan();
}
