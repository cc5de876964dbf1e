#include "mergetree.h"

#include "idtable.h"
#include "textmerge.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace merge
{

Tree Tree::empty()
{
    Tree tree;
    Note root;
    root.id = QStringLiteral("root");
    root.name = QStringLiteral("root");
    tree.notes.append(root);
    tree.home.append(-1);
    tree.children.append(QList<int>());
    return tree;
}

int Tree::add(Note note, int parent)
{
    const int index = size();
    notes.append(std::move(note));
    home.append(parent);
    children.append(QList<int>());
    children[parent].append(index);
    return index;
}

namespace
{

constexpr quint8 passFlag = TaskData::PassFlag;
constexpr int absent = -1;

enum SideName { Base, Ours, Theirs };

// One side's tree with what the merge needs to look up in it.
struct Side {
    explicit Side(const Tree& tree) : tree(tree), entryOf(tree.size(), absent), links(tree.size())
    {
        for (int p = 0; p < tree.size(); ++p)
            for (int c : tree.children[p])
                if (tree.isLink(p, c))
                    links[c].append(p);
    }

    const Tree& tree;
    // The merged note that each note of this side is.
    QList<int> entryOf;
    // The notes under which each note stands as a link.
    QList<QList<int>> links;
};

// Where one merged note stands in each tree; absent where a tree does not hold it.
struct Entry {
    int at[3] = {absent, absent, absent};
    bool in(SideName side) const { return at[side] != absent; }
};

// What the title and the text say together: the program makes the title and the id from the
// first line of the text, and a protected note's text is read with its flag.
bool sameContent(const Note& a, const Note& b)
{
    return sameText(a.id, b.id) && sameText(a.name, b.name) && sameText(a.text, b.text) &&
           sameText(a.view, b.view) && (a.flags & passFlag) == (b.flags & passFlag);
}

// Each field from the side that changed it; true when both changed it differently (ours is
// taken then).
template <typename T> bool pick(const T& base, const T& ours, const T& theirs, T& to)
{
    if (ours == theirs || theirs == base) {
        to = ours;
        return false;
    }
    to = theirs;
    if (ours == base)
        return false;
    to = ours;
    return true;
}

// The start of a reference to a picture in the folder, as the program writes them.
QString imageReference(const QString& folder)
{
    return "![image](" + folder + '/';
}

// The folder that a side's retitling moved the note's pictures to, or none. The program moves
// the folder with the title and rewrites the references into it; the base's references into
// the old folder and the side's into the new one tell that it did.
QString movedFolder(const Note& base, const Note& side)
{
    const QString from = folderName(base.name);
    const QString to = folderName(side.name);
    if (from == to || !base.text.contains(imageReference(from)) ||
        side.text.contains(imageReference(from)) || !side.text.contains(imageReference(to)))
        return QString();
    return to;
}

// git moves the pictures that one side added to the folder that the other side renamed as a
// whole along with it, so the references that the first side wrote follow them there.
void followMovedFolders(const Note& base, const Note& ours, const Note& theirs, Note& note)
{
    for (const Note* side : {&ours, &theirs})
        if (const QString to = movedFolder(base, *side); !to.isEmpty())
            note.text.replace(imageReference(folderName(base.name)), imageReference(to));
}

// Both sides changed the text: it merges by lines where nothing else that decides what it
// means changed (the view, the protection, whose sealed text has no lines to merge) and no
// more than one side retitled the note, which then takes that side's title and id.
bool mergeContent(const Note& base, const Note& ours, const Note& theirs, Note& to)
{
    if (!sameText(ours.view, base.view) || !sameText(theirs.view, base.view) ||
        ((base.flags | ours.flags | theirs.flags) & passFlag))
        return false;
    const bool oursRetitled = !sameText(ours.name, base.name) || !sameText(ours.id, base.id);
    const bool theirsRetitled = !sameText(theirs.name, base.name) || !sameText(theirs.id, base.id);
    if (oursRetitled && theirsRetitled &&
        (!sameText(ours.name, theirs.name) || !sameText(ours.id, theirs.id)))
        return false;
    std::optional<QString> text = mergeLines(base.text, ours.text, theirs.text);
    if (!text)
        return false;
    const Note& titled = theirsRetitled && !oursRetitled ? theirs : ours;
    to.id = titled.id;
    to.name = titled.name;
    to.text = std::move(*text);
    to.view = ours.view;
    return true;
}

enum class Fields { Merged, MergedInside, Conflict };

Fields mergeFields(const Note& base, const Note& ours, const Note& theirs, Note& to)
{
    bool conflict = false;
    conflict |= pick(base.time, ours.time, theirs.time, to.time);
    conflict |= pick(base.cost, ours.cost, theirs.cost, to.cost);
    const bool oursChanged = !sameContent(ours, base);
    const bool theirsChanged = !sameContent(theirs, base);
    const Note& content = oursChanged || !theirsChanged ? ours : theirs;
    to.id = content.id;
    to.name = content.name;
    to.text = content.text;
    to.view = content.view;
    bool inside = false;
    if (oursChanged && theirsChanged && !sameContent(ours, theirs)) {
        // A copy for another field keeps ours whole in its place, beside theirs whole.
        inside = !conflict && mergeContent(base, ours, theirs, to);
        conflict |= !inside;
    }
    followMovedFolders(base, ours, theirs, to);
    // Bits do not conflict: a bit that both changed has the same value on both.
    const quint8 oursBits = (ours.flags ^ base.flags) & ~passFlag;
    const quint8 theirsBits = (theirs.flags ^ base.flags) & ~passFlag;
    to.flags =
        quint8((base.flags & ~(oursBits | theirsBits) & ~passFlag) | (ours.flags & oursBits) |
               (theirs.flags & theirsBits & ~oursBits) | (content.flags & passFlag));
    return conflict ? Fields::Conflict : inside ? Fields::MergedInside : Fields::Merged;
}

// A conflict copy's title, with the mark, stands in the first line of its text, so that the
// editor, which takes the title from the first line, keeps the mark and with it the id. A
// note whose title the editor leaves alone (locked, protected, or a first line that is no
// title) takes the mark in its title only.
void markCopy(Note& copy, const QString& mark)
{
    constexpr quint8 titleKept = TaskData::PassFlag | TaskData::TitleLockedFlag;
    qsizetype lineEnd = copy.text.indexOf('\n');
    if (lineEnd < 0)
        lineEnd = copy.text.size();
    if (lineEnd > 0 && copy.text[lineEnd - 1] == '\r')
        --lineEnd;
    const QString firstLine = copy.text.left(lineEnd);
    if ((copy.flags & titleKept) || firstLine.isEmpty() ||
        firstLine.contains("<!DOCTYPE HTML PUBLIC")) {
        copy.name += mark;
    } else {
        copy.text.insert(lineEnd, mark);
        copy.name = QString(firstLine + mark).remove('#');
    }
    copy.id = idForTitle(copy.name);
}

// The text below the title line, with the references into the note's own image folder made
// alike: retitling a note moves its folder and rewrites them, as plain text.
QString restOfText(const Note& note)
{
    const qsizetype lineEnd = note.text.indexOf('\n');
    if (lineEnd < 0)
        return QString();
    QString rest = note.text.mid(lineEnd + 1);
    if (!rest.contains(QStringLiteral("![image](")))
        return rest;
    if (const QString folder = folderName(note.name); !folder.isEmpty())
        rest.replace("![image](" + folder, QStringLiteral("![image](\x01"));
    return rest;
}

// The elements of the sequence that keep the order they had in the base (a longest such run);
// the others were moved. Base positions are -1 for elements the base did not hold here.
QSet<int> keptInOrder(const QList<int>& sequence, const QHash<int, int>& basePosition)
{
    QList<int> elements;
    QList<int> positions;
    for (int e : sequence) {
        const int at = basePosition.value(e, -1);
        if (at >= 0) {
            elements.append(e);
            positions.append(at);
        }
    }
    // Longest increasing run of positions, by patience sorting.
    QList<int> tails; // index into elements of the last of each run length
    QList<int> before(elements.size(), -1);
    for (int i = 0; i < elements.size(); ++i) {
        int lo = 0, hi = int(tails.size());
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (positions[tails[mid]] < positions[i])
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo > 0)
            before[i] = tails[lo - 1];
        if (lo == tails.size())
            tails.append(i);
        else
            tails[lo] = i;
    }
    QSet<int> kept;
    for (int i = tails.isEmpty() ? -1 : tails.last(); i >= 0; i = before[i])
        kept.insert(elements[i]);
    return kept;
}

class Merger
{
public:
    Merger(const Tree& base, const Tree& ours, const Tree& theirs, const QDateTime& now)
        : sides{Side(base), Side(ours), Side(theirs)}, now(now)
    {
    }

    Result run()
    {
        matchNotes();
        decideNotes();
        placeNotes();
        orderChildren();
        addConflictCopies();
        return assemble();
    }

private:
    const Tree& tree(SideName side) const { return sides[side].tree; }
    const Note& noteIn(SideName side, int e) const { return tree(side).notes[entries[e].at[side]]; }

    int newEntry(SideName side, int index)
    {
        Entry entry;
        entry.at[side] = index;
        entries.append(entry);
        sides[side].entryOf[index] = int(entries.size()) - 1;
        return int(entries.size()) - 1;
    }

    void join(int e, SideName side, int index)
    {
        entries[e].at[side] = index;
        sides[side].entryOf[index] = e;
    }

    // The merged note of the parent of the note's full place on that side.
    int homeIn(SideName side, int e) const
    {
        const Side& s = sides[side];
        return s.entryOf[s.tree.home[entries[e].at[side]]];
    }

    QList<int> linksIn(SideName side, int e) const
    {
        QList<int> holders;
        const Side& s = sides[side];
        for (int p : s.links[entries[e].at[side]])
            holders.append(s.entryOf[p]);
        return holders;
    }

    // Notes with one id on the sides are one note; then notes whose id changed with their
    // title on one side; then the new ones, where a note new on both sides with one id, one
    // content and one place is one note.
    void matchNotes()
    {
        const Tree& b = tree(Base);
        entries.reserve(b.size() + b.size() / 8);
        for (int i = 0; i < b.size(); ++i)
            newEntry(Base, i);
        for (SideName side : {Ours, Theirs}) {
            join(0, side, 0);
            matchIds(side);
        }
        matchRenames(Ours);
        matchRenames(Theirs);
        const Tree& o = tree(Ours);
        QHash<QString, int> newInOurs;
        for (int j = 1; j < o.size(); ++j)
            if (sides[Ours].entryOf[j] == absent) {
                newEntry(Ours, j);
                newInOurs.insert(o.notes[j].id, j);
            }
        const Tree& t = tree(Theirs);
        for (int j = 1; j < t.size(); ++j) {
            if (sides[Theirs].entryOf[j] != absent)
                continue;
            const int inOurs = newInOurs.value(t.notes[j].id, absent);
            const int e = inOurs == absent ? absent : sides[Ours].entryOf[inOurs];
            if (e != absent && !entries[e].in(Theirs) && o.notes[inOurs] == t.notes[j] &&
                sides[Ours].entryOf[o.home[inOurs]] == sides[Theirs].entryOf[t.home[j]])
                join(e, Theirs, j);
            else
                newEntry(Theirs, j);
        }
    }

    // The notes of the base that the side holds under the same id. Most notes stand in the
    // same order in both files, so the two are walked in step; a note passed over on one side
    // waits in a table for its partner, and the walk falls into step again behind the notes
    // that were added, removed or moved.
    void matchIds(SideName side)
    {
        const Tree& b = tree(Base);
        const Tree& t = tree(side);
        QHash<QString, int> baseAhead, sideAhead;
        auto meetBase = [&](int i) {
            const auto it = sideAhead.constFind(b.notes[i].id);
            if (it == sideAhead.cend())
                return false;
            join(i, side, *it);
            sideAhead.erase(it);
            return true;
        };
        auto meetSide = [&](int j) {
            const auto it = baseAhead.constFind(t.notes[j].id);
            if (it == baseAhead.cend())
                return false;
            join(*it, side, j);
            baseAhead.erase(it);
            return true;
        };
        int i = 1, j = 1;
        while (i < b.size() && j < t.size()) {
            if (sameText(b.notes[i].id, t.notes[j].id)) {
                join(i++, side, j++);
            } else if (meetSide(j)) {
                ++j;
            } else if (meetBase(i)) {
                ++i;
            } else {
                baseAhead.insert(b.notes[i].id, i);
                sideAhead.insert(t.notes[j].id, j);
                ++i;
                ++j;
            }
        }
        for (; i < b.size(); ++i)
            if (!meetBase(i))
                baseAhead.insert(b.notes[i].id, i);
        for (; j < t.size(); ++j)
            meetSide(j);
    }

    // A note that the side holds under a new id, where the base held one under the same parent
    // that the side no longer has, is that note renamed when the rest of the text, or else the
    // children, tell them apart from every other such pair. Parents renamed in the same go are
    // found first, so the rounds go on while they find more.
    void matchRenames(SideName side)
    {
        Side& s = sides[side];
        const Tree& b = tree(Base);
        QList<int> added;
        for (int j = 1; j < s.tree.size(); ++j)
            if (s.entryOf[j] == absent)
                added.append(j);
        if (added.isEmpty())
            return;
        QList<int> removed;
        for (int i = 1; i < b.size(); ++i)
            if (!entries[i].in(side))
                removed.append(i);
        if (removed.isEmpty())
            return;

        // What a candidate shares with its partner, in merged notes (each note of the base is
        // the merged note of its own number): the parent, and the rest of the text in the
        // first round, the children standing in full in the second. Empty for a note that
        // cannot pair yet: its parent or one of its children is not matched, or it has no such
        // children to go by.
        auto keyOf = [](const Side& from, int note, int round) {
            const int parent = from.entryOf[from.tree.home[note]];
            if (parent == absent)
                return QString();
            QString rest;
            if (round == 0) {
                rest = restOfText(from.tree.notes[note]);
            } else {
                QList<int> children;
                for (int c : from.tree.children[note])
                    if (from.tree.home[c] == note)
                        children.append(from.entryOf[c]);
                if (children.isEmpty() || children.contains(absent))
                    return QString();
                std::sort(children.begin(), children.end());
                for (int c : children)
                    rest += QString::number(c) + ',';
            }
            return QString::number(parent) + '\n' + rest;
        };
        bool found = true;
        while (found) {
            found = false;
            for (int round = 0; round < 2; ++round) {
                // Candidates on both sides by what they share; a pair only where each is alone.
                QHash<QString, QList<int>> fromBase;
                QHash<QString, QList<int>> fromSide;
                for (int i : removed) {
                    if (entries[i].in(side))
                        continue;
                    if (const QString key = keyOf(sides[Base], i, round); !key.isEmpty())
                        fromBase[key].append(i);
                }
                for (int j : added) {
                    if (s.entryOf[j] != absent)
                        continue;
                    if (const QString key = keyOf(s, j, round); !key.isEmpty())
                        fromSide[key].append(j);
                }
                for (auto it = fromSide.cbegin(); it != fromSide.cend(); ++it) {
                    const QList<int> bases = fromBase.value(it.key());
                    for (const auto& [i, j] : pairsByTitle(bases, it.value(), s.tree)) {
                        join(i, side, j);
                        found = true;
                    }
                }
            }
        }
    }

    // The pairs of a base note and a side's note among candidates that share a place and the
    // rest of their text: one of each is a pair; among more, each note whose titles are most
    // alike (a title is mostly edited, not replaced), where each is the other's best.
    QList<QPair<int, int>> pairsByTitle(const QList<int>& bases, const QList<int>& added,
                                        const Tree& sideTree) const
    {
        QList<QPair<int, int>> pairs;
        if (bases.isEmpty() || added.isEmpty())
            return pairs;
        if (bases.size() == 1 && added.size() == 1) {
            pairs.append({bases.first(), added.first()});
            return pairs;
        }
        // Each compares with each: a bucket holds the notes of one parent, so few.
        constexpr qsizetype maxComparisons = 10000;
        if (bases.size() * added.size() > maxComparisons)
            return pairs;
        const Tree& b = tree(Base);
        auto alike = [&](int i, int j) {
            const QString& x = b.notes[i].name;
            const QString& y = sideTree.notes[j].name;
            const qsizetype shorter = qMin(x.size(), y.size());
            qsizetype front = 0;
            while (front < shorter && x[front] == y[front])
                ++front;
            qsizetype back = 0;
            while (back < shorter - front && x[x.size() - 1 - back] == y[y.size() - 1 - back])
                ++back;
            return int(front + back);
        };
        // The one best of a row, or -1 when none stands out.
        auto best = [](const QList<int>& scores) {
            int at = -1, top = 1, second = 0;
            for (int k = 0; k < scores.size(); ++k) {
                if (scores[k] > top) {
                    second = top;
                    top = scores[k];
                    at = k;
                } else if (scores[k] > second) {
                    second = scores[k];
                }
            }
            return at >= 0 && top > second ? at : -1;
        };
        QList<QList<int>> scores(bases.size(), QList<int>(added.size()));
        for (int x = 0; x < bases.size(); ++x)
            for (int y = 0; y < added.size(); ++y)
                scores[x][y] = alike(bases[x], added[y]);
        for (int x = 0; x < bases.size(); ++x) {
            const int y = best(scores[x]);
            if (y < 0)
                continue;
            QList<int> column;
            for (int k = 0; k < bases.size(); ++k)
                column.append(scores[k][y]);
            if (best(column) == x)
                pairs.append({bases[x], added[y]});
        }
        return pairs;
    }

    bool changedOn(SideName side, int e) const
    {
        const Entry& entry = entries[e];
        if (!entry.in(Base))
            return entry.in(side);
        if (!entry.in(side))
            return false;
        if (!unchanged[side][e] || homeIn(side, e) != homeIn(Base, e))
            return true;
        const QList<int> before = linksIn(Base, e);
        const QList<int> after = linksIn(side, e);
        return before.size() != after.size() ||
               std::any_of(after.cbegin(), after.cend(),
                           [&](int p) { return !before.contains(p); });
    }

    // Which notes stay, with what content: a note removed on one side stays when the other
    // changed it (its content, its place or its links).
    void decideNotes()
    {
        const int n = int(entries.size());
        kept.fill(false, n);
        notes.resize(n);
        conflicted.fill(false, n);
        for (SideName side : {Ours, Theirs}) {
            unchanged[side].fill(false, n);
            for (int e = 0; e < n; ++e)
                unchanged[side][e] = entries[e].in(Base) && entries[e].in(side) &&
                                     noteIn(side, e) == noteIn(Base, e);
        }
        for (int e = 0; e < n; ++e) {
            const Entry& entry = entries[e];
            const bool o = entry.in(Ours), t = entry.in(Theirs);
            if (o && t) {
                kept[e] = true;
                if (unchanged[Ours][e])
                    notes[e] = noteIn(Theirs, e);
                else if (unchanged[Theirs][e] || !entry.in(Base))
                    notes[e] = noteIn(Ours, e);
                else
                    switch (mergeFields(noteIn(Base, e), noteIn(Ours, e), noteIn(Theirs, e),
                                        notes[e])) {
                    case Fields::Conflict:
                        conflicted[e] = true;
                        break;
                    case Fields::MergedInside:
                        ++summary.mergedInside;
                        break;
                    case Fields::Merged:
                        break;
                    }
            } else if (o || t) {
                const SideName side = o ? Ours : Theirs;
                kept[e] = !entry.in(Base) || changedOn(side, e);
                notes[e] = noteIn(side, e);
                if (kept[e] && entry.in(Base))
                    ++summary.keptRemoved;
            }
        }
        // The root's name is its only content.
        Note root = noteIn(Base, 0);
        pick(noteIn(Base, 0).name, noteIn(Ours, 0).name, noteIn(Theirs, 0).name, root.name);
        notes[0] = root;
        kept[0] = true;
        conflicted[0] = false;
    }

    // The side whose place a note takes when only one of them holds it.
    SideName holder(int e) const { return entries[e].in(Ours) ? Ours : Theirs; }

    int mergedHome(int e) const
    {
        const Entry& entry = entries[e];
        if (entry.in(Ours) && entry.in(Theirs)) {
            int home = homeIn(Ours, e);
            if (entry.in(Base))
                pick(homeIn(Base, e), homeIn(Ours, e), homeIn(Theirs, e), home);
            return home;
        }
        return homeIn(holder(e), e);
    }

    // Every note kept has a place below a note kept, and no note stands below itself: a parent
    // that a side removed stays for the note it holds, and a note that a move of theirs put
    // below itself goes back to our place for it.
    void placeNotes()
    {
        const int n = int(entries.size());
        home.fill(absent, n);
        for (int e = 1; e < n; ++e)
            if (kept[e])
                home[e] = mergedHome(e);
        for (;;) {
            keepParents();
            const QList<int> astray = notesBelowThemselves();
            if (astray.isEmpty())
                break;
            bool moved = false;
            for (int e : astray)
                if (entries[e].in(Ours) && home[e] != homeIn(Ours, e)) {
                    home[e] = homeIn(Ours, e);
                    moved = true;
                }
            if (!moved)
                home[astray.first()] = 0;
        }
        links.resize(n);
        for (int e = 1; e < n; ++e)
            if (kept[e])
                links[e] = mergedLinks(e);
    }

    void keepParents()
    {
        QList<int> pending;
        for (int e = 1; e < int(entries.size()); ++e)
            if (kept[e])
                pending.append(e);
        while (!pending.isEmpty()) {
            const int e = pending.takeLast();
            const int parent = home[e];
            if (kept[parent])
                continue;
            kept[parent] = true;
            ++summary.keptRemoved;
            notes[parent] = noteIn(holder(parent), parent);
            home[parent] = homeIn(holder(parent), parent);
            pending.append(parent);
        }
    }

    QList<int> notesBelowThemselves() const
    {
        enum : char { Unknown, Walking, Rooted, Astray };
        QList<char> state(entries.size(), Unknown);
        state[0] = Rooted;
        QList<int> astray;
        QList<int> path;
        for (int e = 1; e < int(entries.size()); ++e) {
            if (!kept[e] || state[e] != Unknown)
                continue;
            int at = e;
            while (state[at] == Unknown) {
                state[at] = Walking;
                path.append(at);
                at = home[at];
            }
            const char outcome = state[at] == Rooted ? Rooted : Astray;
            for (int p : path) {
                state[p] = outcome;
                if (outcome == Astray)
                    astray.append(p);
            }
            path.clear();
        }
        return astray;
    }

    QList<int> mergedLinks(int e) const
    {
        const Entry& entry = entries[e];
        QList<int> merged;
        if (entry.in(Ours) && entry.in(Theirs)) {
            const QList<int> base = entry.in(Base) ? linksIn(Base, e) : QList<int>();
            const QList<int> ours = linksIn(Ours, e);
            const QList<int> theirs = linksIn(Theirs, e);
            for (int p : ours)
                if (theirs.contains(p) || !base.contains(p))
                    merged.append(p);
            for (int p : theirs)
                if (!ours.contains(p) && !base.contains(p))
                    merged.append(p);
        } else {
            merged = linksIn(holder(e), e);
        }
        QList<int> placed;
        for (int p : merged)
            if (p != absent && kept[p] && p != home[e] && p != e)
                placed.append(p);
        return placed;
    }

    // The children of each note follow a three-way merge of the sibling lists: ours as it
    // is, with what theirs moved or added put after the sibling it follows there (after what
    // ours added at that point). Notes in full come before links, as the reader puts them.
    void orderChildren()
    {
        const int n = int(entries.size());
        QList<QList<int>> members(n);
        for (int e = 1; e < n; ++e) {
            if (!kept[e])
                continue;
            members[home[e]].append(e);
            for (int p : links[e])
                members[p].append(e);
        }
        dropLinksBelowThemselves(members);
        ordered.resize(n);
        memberOf.fill(absent, n);
        for (int p = 0; p < n; ++p)
            if (!members[p].isEmpty())
                ordered[p] = orderOf(p, members[p]);
    }

    // A link that theirs added and that would place a note below itself, with what else the
    // merge keeps, is left out here: the reader would pass over one of the links in the way,
    // perhaps ours.
    void dropLinksBelowThemselves(QList<QList<int>>& members)
    {
        const int n = int(entries.size());
        QList<int> seen(n, absent);
        int walk = 0;
        auto reaches = [&](int from, int to) {
            ++walk;
            QList<int> pending{from};
            while (!pending.isEmpty()) {
                const int at = pending.takeLast();
                if (at == to)
                    return true;
                if (seen[at] == walk)
                    continue;
                seen[at] = walk;
                pending.append(members[at]);
            }
            return false;
        };
        for (int e = 1; e < n; ++e) {
            if (!kept[e] || links[e].isEmpty())
                continue;
            const QList<int> ours = entries[e].in(Ours) ? linksIn(Ours, e) : QList<int>();
            for (int p : QList<int>(links[e]))
                if (!ours.contains(p) && reaches(e, p)) {
                    links[e].removeOne(p);
                    members[p].removeOne(e);
                    ++summary.droppedLinks;
                }
        }
    }

    QList<int> sequenceIn(SideName side, int p) const
    {
        QList<int> sequence;
        const int at = entries[p].at[side];
        if (at == absent)
            return sequence;
        const Side& s = sides[side];
        for (int c : s.tree.children[at])
            sequence.append(s.entryOf[c]);
        return sequence;
    }

    // Whether both sides hold exactly the members, in one order.
    bool sameOnBoth(int p, const QList<int>& members) const
    {
        const int o = entries[p].at[Ours], t = entries[p].at[Theirs];
        if (o == absent || t == absent)
            return false;
        const QList<int>& ours = tree(Ours).children[o];
        const QList<int>& theirs = tree(Theirs).children[t];
        if (ours.size() != members.size() || theirs.size() != members.size())
            return false;
        for (int k = 0; k < ours.size(); ++k) {
            const int e = sides[Ours].entryOf[ours[k]];
            if (e != sides[Theirs].entryOf[theirs[k]] || memberOf[e] != p)
                return false;
        }
        return true;
    }

    QList<int> orderOf(int p, const QList<int>& members)
    {
        auto tasksFirst = [&](QList<int> children) {
            std::stable_partition(children.begin(), children.end(),
                                  [&](int e) { return home[e] == p; });
            return children;
        };
        // Most lists are the same on both sides: nothing to merge.
        for (int e : members)
            memberOf[e] = p;
        const QList<int> ours = sequenceIn(Ours, p);
        if (sameOnBoth(p, members))
            return tasksFirst(ours);
        const QList<int> theirs = sequenceIn(Theirs, p);

        const QSet<int> wanted(members.cbegin(), members.cend());
        const QList<int> base = sequenceIn(Base, p);
        QHash<int, int> basePosition;
        for (int i = 0; i < base.size(); ++i)
            basePosition.insert(base[i], i);
        const QSet<int> oursInOrder = keptInOrder(ours, basePosition);
        const QSet<int> theirsInOrder = keptInOrder(theirs, basePosition);
        const QSet<int> inOurs(ours.cbegin(), ours.cend());
        const QSet<int> inTheirs(theirs.cbegin(), theirs.cend());
        auto oursChanged = [&](int e) { return inOurs.contains(e) && !oursInOrder.contains(e); };
        auto theirsPlace = [&](int e) {
            return inTheirs.contains(e) &&
                   (!inOurs.contains(e) || (!theirsInOrder.contains(e) && !oursChanged(e)));
        };

        QList<int> skeleton;
        QHash<int, int> skeletonPosition;
        for (int e : ours)
            if (wanted.contains(e) && !theirsPlace(e)) {
                skeletonPosition.insert(e, int(skeleton.size()));
                skeleton.append(e);
            }
        constexpr int head = -1;
        QHash<int, QList<int>> after;
        int previous = head;
        for (int e : theirs) {
            if (!wanted.contains(e))
                continue;
            if (theirsPlace(e)) {
                int anchor = previous;
                if (anchor == head || skeletonPosition.contains(anchor)) {
                    int next = anchor == head ? 0 : skeletonPosition.value(anchor) + 1;
                    while (next < skeleton.size() && oursChanged(skeleton[next]))
                        anchor = skeleton[next++];
                }
                after[anchor].append(e);
            }
            previous = e;
        }

        QList<int> result;
        result.reserve(members.size());
        QSet<int> placed;
        QList<int> pending;
        auto emitFrom = [&](int start) {
            // Each note placed after another is emitted right behind it, depth first.
            pending.append(start);
            while (!pending.isEmpty()) {
                const int e = pending.takeLast();
                if (e != head) {
                    if (placed.contains(e))
                        continue;
                    placed.insert(e);
                    result.append(e);
                }
                const QList<int> next = after.value(e);
                for (auto it = next.crbegin(); it != next.crend(); ++it)
                    pending.append(*it);
            }
        };
        emitFrom(head);
        for (int e : skeleton)
            emitFrom(e);
        for (int e : members)
            if (!placed.contains(e))
                result.append(e);
        return tasksFirst(result);
    }

    // Their version of a note changed differently on both sides stands right after ours, as a
    // new note with a title that says so.
    void addConflictCopies()
    {
        const QString date = now.toString(QStringLiteral("yyyy.MM.dd hh:mm:ss"));
        const int n = int(entries.size());
        for (int e = 1; e < n; ++e) {
            if (!kept[e] || !conflicted[e])
                continue;
            Note copy = noteIn(Theirs, e);
            if (entries[e].in(Base))
                followMovedFolders(noteIn(Base, e), noteIn(Ours, e), noteIn(Theirs, e), copy);
            markCopy(copy, conflictMark() + date + ')');
            entries.append(Entry());
            const int c = int(entries.size()) - 1;
            kept.append(true);
            notes.append(copy);
            conflicted.append(false);
            home.append(home[e]);
            links.append(QList<int>());
            ordered.append(QList<int>());
            QList<int>& siblings = ordered[home[e]];
            siblings.insert(siblings.indexOf(e) + 1, c);
            ++summary.conflictCopies;
            summary.conflictTitles.append(copy.name);
        }
    }

    // Ids stay unique: a note that took a new id (new, renamed or a copy) gets "!" added
    // where another note has it, as the program does for a title taken. A note that kept the
    // id of the base keeps it, and no two of those meet.
    void keepIdsUnique()
    {
        const int n = int(entries.size());
        QList<int> renamed;
        for (int e = 1; e < n; ++e)
            if (kept[e] && (!entries[e].in(Base) || !sameText(notes[e].id, noteIn(Base, e).id)))
                renamed.append(e);
        for (bool clash = true; clash;) {
            clash = false;
            QHash<QString, int> newIds;
            newIds.reserve(renamed.size());
            for (int e : renamed) {
                while (newIds.contains(notes[e].id))
                    notes[e].id += '!';
                newIds.insert(notes[e].id, e);
            }
            if (newIds.isEmpty())
                return;
            for (int e = 1; e < n; ++e) {
                if (!kept[e] || !entries[e].in(Base) || !sameText(notes[e].id, noteIn(Base, e).id))
                    continue;
                const int other = newIds.value(notes[e].id, absent);
                if (other != absent && other != e) {
                    notes[other].id += '!';
                    clash = true;
                }
            }
        }
    }

    Result assemble()
    {
        const int n = int(entries.size());
        keepIdsUnique();

        Result result;
        Tree& out = result.tree;
        out.notes.reserve(n);
        out.home.reserve(n);
        out.children.reserve(n);
        QList<int> index(n, absent);
        index[0] = 0;
        out.notes.append(notes[0]);
        out.home.append(-1);
        out.children.append(QList<int>());
        // Each note is numbered before the notes below it, so that a writer can place them in
        // that order.
        QList<int> pending{0};
        while (!pending.isEmpty()) {
            const int p = pending.takeLast();
            const QList<int>& children = ordered[p];
            for (int c : children)
                if (home[c] == p)
                    index[c] = out.add(std::move(notes[c]), index[p]);
            for (auto it = children.crbegin(); it != children.crend(); ++it)
                if (home[*it] == p)
                    pending.append(*it);
        }
        for (int p = 0; p < n; ++p)
            for (int c : ordered[p])
                if (home[c] != p)
                    out.children[index[p]].append(index[c]);

        Summary& s = summary;
        s.notes = out.size() - 1;
        for (int e = 1; e < n; ++e) {
            const Entry& entry = entries[e];
            if (entry.in(Base) && !kept[e])
                ++s.removed;
            if (!kept[e])
                continue;
            if (!entry.in(Base) && (entry.in(Ours) || entry.in(Theirs)))
                ++s.added;
            s.fromOurs += changedOn(Ours, e) ? 1 : 0;
            s.fromTheirs += changedOn(Theirs, e) ? 1 : 0;
        }
        result.summary = summary;
        return result;
    }

    Side sides[3];
    QDateTime now;
    QList<Entry> entries;
    QList<bool> kept;
    QList<Note> notes;
    QList<bool> conflicted;
    QList<int> home;
    QList<QList<int>> links;
    QList<QList<int>> ordered;
    // Whether a side holds a note of the base as the base has it, for each note.
    QList<bool> unchanged[3];
    // The parent whose children were marked last, for each note.
    QList<int> memberOf;
    Summary summary;
};

} // namespace

Result mergeTrees(const Tree& base, const Tree& ours, const Tree& theirs, const QDateTime& now)
{
    return Merger(base, ours, theirs, now).run();
}

} // namespace merge
