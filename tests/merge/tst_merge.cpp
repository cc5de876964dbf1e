/*
 * Checks a three-way merge of note trees, and the driver around it that works on files. Most cases
 * are written as small outlines: treeOf turns them into trees, mergeFiles writes these to a
 * workspace and runs the driver there, and outlineOf turns the result, read back from ours.xml,
 * into text to compare. Beside the fixed table, random edits by Editor are judged by rules instead
 * of expected trees: lostNotes looks for dropped work and facts compares whole trees. The last
 * cases feed unreadable input and start the real program, where ours must stay as it was after a
 * refusal.
 */
#include "driver.h"
#include "mergetree.h"
#include "testsupport.h"
#include "treefile.h"

#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using merge::Note;
using merge::Tree;

namespace
{

// The merge gets this fixed moment instead of the clock, so that the marks of conflict copies can
// be foretold. The mark in copyMark shows the same moment, and the two must change together.
const QDateTime mergeTime(QDate(2024, 5, 1), QTime(10, 0));
const QString copyMark = " (conflict 2024.05.01 10:00:00)";

// A tree in a short notation, one note a line, two blanks of indentation a level:
//     Title[#id][|rest of the text][ ~view][ !flags]   a note; its text is the title and the
//                                                      rest, whose lines "|" parts
//     @Title                                           a link to the note of that title
// The id is the title, as the program makes it for a note named by typing.
Tree treeOf(const QString& outline)
{
    // parents[d] is the note that an entry at depth d goes below, with the root at 0. For "  A1"
    // after "Alpha" the depth is 1, the list is cut to root and Alpha, A1 goes below Alpha and is
    // then appended as the parent for depth 2. An entry may therefore be at most one level deeper
    // than the one before it.
    Tree tree = Tree::empty();
    QList<int> parents{0};
    QList<QPair<int, QString>> links;
    for (const QString& line : outline.split('\n', Qt::SkipEmptyParts)) {
        // Blanks at both ends count here, so a blank at the end of an outline line would falsify
        // the depth.
        const int depth = int(line.size() - line.trimmed().size()) / 2;
        parents.resize(depth + 1);
        QString entry = line.trimmed();
        if (entry.startsWith('@')) {
            // A link may name a note further down, so links wait until all notes are there. They
            // come after the notes in full below the same parent, wherever the outline has them.
            links.append({parents[depth], entry.mid(1)});
            continue;
        }
        Note note;
        // The parts are cut off from the back: flags, view, text, then id. The order lets a "#"
        // stand in the text, but " !" and " ~" end the entry at their first occurrence and cannot
        // be part of a text. "|![image]" is fine, as no blank stands before its mark.
        const qsizetype bang = entry.indexOf(" !");
        if (bang >= 0) {
            // The digits are hexadecimal, as outlineOf writes them: "!15" means 0x15, which is 21.
            note.flags = quint8(entry.mid(bang + 2).toInt(nullptr, 16));
            entry.truncate(bang);
        }
        const qsizetype tilde = entry.indexOf(" ~");
        if (tilde >= 0) {
            note.view = entry.mid(tilde + 2);
            entry.truncate(tilde);
        }
        const qsizetype bar = entry.indexOf('|');
        const QString rest = bar >= 0 ? entry.mid(bar + 1).replace('|', '\n') : QString();
        if (bar >= 0)
            entry.truncate(bar);
        const qsizetype hash = entry.indexOf('#');
        note.name = hash >= 0 ? entry.left(hash) : entry;
        note.id = hash >= 0 ? entry.mid(hash + 1) : note.name;
        // The first line of a text is the title, also when the entry has no "|". The merge cases
        // and lostNotes build on this form.
        note.text = bar >= 0 ? note.name + "\n" + rest : note.name;
        parents.append(tree.add(note, parents[depth]));
    }
    // Links are matched by title, so a linked title must occur once in an outline: a second note
    // of that title would be linked too, and an unknown title adds nothing.
    for (const auto& [parent, title] : links)
        for (int i = 1; i < tree.size(); ++i)
            if (tree.notes[i].name == title)
                tree.children[parent].append(i);
    return tree;
}

// A conflict copy's title, or the first line of its text, with the date of its mark left out.
QString withoutDate(const QString& text)
{
    // Just the first line is looked at. "Gamma (conflict 2024.05.01 10:00:00)" followed by
    // "theirs" on the next line keeps that line and gets "Gamma (conflict)" as its first, while a
    // mark further down stays as it is.
    const qsizetype at = text.indexOf(copyMark);
    return at < 0 || text.left(at).contains('\n')
               ? text
               : text.left(at) + " (conflict)" + text.mid(at + copyMark.size());
}

// The tree in the same notation, as the file holds it (nothing below links); a copy's date
// reads "(conflict)", in its title and in the first line of its text.
QString outlineOf(const Tree& tree, int parent = 0, int depth = 0)
{
    // A link gives one line and is not descended into. Each note is thus written out at its full
    // place alone, and links cannot make the recursion run in circles.
    QString text;
    for (int c : tree.children[parent]) {
        const Note& note = tree.notes[c];
        QString line = QString(depth * 2, ' ');
        if (tree.isLink(parent, c)) {
            text += line + "@" + note.name + "\n";
            continue;
        }
        const QString title = withoutDate(note.name);
        const QString noteText = withoutDate(note.text);
        line += title;
        if (note.id != note.name && note.id != QString(note.name).replace(' ', '_'))
            line += "#" + note.id;
        // A text that does not begin with the title as its first line is written whole after "=".
        // The copy of a protected note shows this: titled "Gamma (conflict)" with a text that
        // still begins with "Gamma", it reads "Gamma (conflict)|=Gamma|one|two|THREE".
        if (noteText != title)
            line += "|" + QString(noteText.startsWith(title + "\n") ? noteText.mid(title.size() + 1)
                                                                    : "=" + noteText)
                              .replace('\n', '|');
        if (!note.view.isEmpty())
            line += " ~" + note.view;
        // 0x05 counts as the plain case and goes unmentioned, so an expected outline without "!"
        // asks for exactly these flags.
        if (note.flags != 0x05)
            line += " !" + QString::number(note.flags, 16);
        text += line + "\n";
        text += outlineOf(tree, c, depth + 1);
    }
    return text;
}

// The test class has a slot of the same name, which hides this function inside the class; the slot
// therefore calls it with "::".
QString rootName(const Tree& tree)
{
    return tree.notes[0].name;
}

// The lines of a text, its pictures' references told apart by their files alone: a
// reference follows its folder when the note is retitled.
QSet<QString> linesOf(QString text)
{
    // "![image](Gamma/img0.png)" and "![image](Gamma_2/img0.png)" both become
    // "![image](img0.png)". The pattern stops at ")", so a reference without a folder stays as it
    // is.
    static const QRegularExpression folder(R"(!\[image\]\([^/)]*/)");
    const QStringList lines = text.replace(folder, "![image](").split('\n');
    // As a set, the lines lose their order and their repeats, so a line that was only moved does
    // not count as changed.
    return QSet<QString>(lines.cbegin(), lines.cend());
}

// The notes that one side made or changed and that the result does not hold: each such text
// must stand whole in some note of the result (a copy's mark aside), or one note of the result
// must hold every line that the side added to it (the text merged inside).
QStringList lostNotes(const Tree& base, const Tree& side, const Tree& result)
{
    // Notes are matched by id and the root, at index 0, is left out; its name has a test of its
    // own.
    QHash<QString, const Note*> before;
    QSet<QString> baseLines;
    for (int i = 1; i < base.size(); ++i) {
        before.insert(base.notes[i].id, &base.notes[i]);
        baseLines.unite(linesOf(base.notes[i].text));
    }
    QSet<QString> texts;
    QList<QSet<QString>> resultLines;
    for (int i = 1; i < result.size(); ++i) {
        // With the mark gone, a conflict copy's text equals the text of the side it came from and
        // can be found by a plain lookup.
        const QString text = QString(result.notes[i].text).replace(copyMark, QString());
        texts.insert(text);
        resultLines.append(linesOf(text));
    }
    QStringList lost;
    for (int i = 1; i < side.size(); ++i) {
        const Note& note = side.notes[i];
        const Note* old = before.value(note.id);
        // Only title and text count as work to keep here. Flags, view and place are left to the
        // expected outlines and to facts.
        const bool changed = !old || old->text != note.text || old->name != note.name;
        if (!changed || texts.contains(note.text))
            continue;
        // A note the side renamed has its id no more: any line the base had is no news.
        QSet<QString> added = linesOf(note.text).subtract(old ? linesOf(old->text) : baseLines);
        // All added lines must be in one and the same note; spread over two notes they count as
        // lost. A side that only took lines out has an empty set, which any note of the result
        // satisfies.
        if (std::none_of(resultLines.cbegin(), resultLines.cend(),
                         [&](const QSet<QString>& lines) { return lines.contains(added); }))
            lost << note.name;
    }
    return lost;
}

// Writes the three trees with the program's writer and runs the driver on the files.
merge::DriverRun mergeFiles(const Workspace& ws, const Tree& base, const Tree& ours,
                            const Tree& theirs)
{
    // The order is that of the driver's arguments: base, ours, theirs. The driver writes its
    // result over the second file, which is why the tests read ours.xml afterwards.
    const QStringList paths{ws.path("base.xml"), ws.path("ours.xml"), ws.path("theirs.xml")};
    const Tree* trees[] = {&base, &ours, &theirs};
    // A failed write ends the whole run. The QVERIFY macros return without a value on failure and
    // so cannot be used in a function that returns something.
    for (int k = 0; k < 3; ++k)
        if (!merge::writeTree(*trees[k], paths[k]).ok)
            qFatal("cannot write %s", qPrintable(paths[k]));
    // The fourth argument is the name that the messages use for the file, as the summary test
    // shows; no file of that name is made here.
    return merge::runDriver(paths + QStringList{"notes.xml"}, mergeTime);
}

// Five notes, six with the root: a parent with two children, a bare note and one with a text. The
// rows below change one piece of it at a time.
const char* const start = "Alpha\n"
                          "  A1\n"
                          "  A2\n"
                          "Beta\n"
                          "Gamma|body\n";

// Every occurrence is replaced, so the piece must be unique in the outline; a line break in it, as
// in "Beta\n", takes in the end of the line. The assertion, in builds that have it, catches a
// piece that start no longer contains.
QString withStart(const char* replace, const char* by)
{
    QString text = start;
    Q_ASSERT(text.contains(replace));
    return text.replace(replace, by);
}

} // namespace

// Qt Test runs the private slots as tests in the order declared here, and a slot ending in "_data"
// supplies the rows for the test of that name.
class TestMerge : public QObject
{
    Q_OBJECT

private slots:
    void threeWay_data();
    void threeWay();
    void rootName();
    void emptyBase();
    void summary();
    void randomEdits();
    void tooDeepToWrite();
    void hostileFiles_data();
    void hostileFiles();
    void program();
};

// Each row gives base, ours, theirs and the expected result as outlines. The order of notes in the
// expected outline is part of the check, and copies appear in it without their date.
void TestMerge::threeWay_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("ours");
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<QString>("expected");

    auto row = [](const char* name, const QString& base, const QString& ours, const QString& theirs,
                  const QString& expected) {
        QTest::newRow(name) << base << ours << theirs << expected;
    };
    const QString s = start;
    row("unchanged", s, s, s, s);
    row("changed here", s, withStart("Gamma|body", "Gamma|mine"), s,
        withStart("Gamma|body", "Gamma|mine"));
    row("changed there", s, s, withStart("Gamma|body", "Gamma|theirs"),
        withStart("Gamma|body", "Gamma|theirs"));
    row("changed alike on both", s, withStart("Gamma|body", "Gamma|new"),
        withStart("Gamma|body", "Gamma|new"), withStart("Gamma|body", "Gamma|new"));
    // Where both sides changed the same thing, ours keeps the place and the title, and theirs
    // follows right after it as a marked copy.
    row("changed differently on both", s, withStart("Gamma|body", "Gamma|mine"),
        withStart("Gamma|body", "Gamma|theirs"),
        withStart("Gamma|body", "Gamma|mine\nGamma (conflict)|theirs"));
    // The copy comes after the whole subtree as a sibling and takes no children along, so A1 and
    // A2 are not doubled.
    row("conflict copy of a note with children", s, withStart("Alpha", "Alpha|mine"),
        withStart("Alpha", "Alpha|theirs"),
        "Alpha|mine\n  A1\n  A2\nAlpha (conflict)|theirs\nBeta\nGamma|body\n");
    // The program gives a note the id of its new title.
    row("renamed here", s, withStart("Beta", "Beta 2"), s, withStart("Beta", "Beta 2"));
    row("renamed alike on both", s, withStart("Beta", "Beta 2"), withStart("Beta", "Beta 2"),
        withStart("Beta", "Beta 2"));
    // The rename changed the id as well, so ours has no note "Gamma" any more. The merge must
    // still see that "Gamma 2" is the same note, or the change there would meet a removal.
    row("renamed here, text changed there", s, withStart("Gamma|body", "Gamma 2|body"),
        withStart("Gamma|body", "Gamma|body 2"),
        withStart("Gamma|body", "Gamma 2|body\nGamma (conflict)|body 2"));
    row("renamed differently on both", s, withStart("Beta", "Beta mine"),
        withStart("Beta", "Beta theirs"), withStart("Beta", "Beta mine\nBeta theirs (conflict)"));
    // The new child hangs below the old id "Alpha" in theirs and must come out below the renamed
    // note, without the old one returning.
    row("renamed here, a child added there", s, withStart("Alpha", "Alpha 2"),
        withStart("  A2\n", "  A2\n  A3\n"),
        withStart("Alpha\n  A1\n  A2\n", "Alpha 2\n  A1\n  A2\n  A3\n"));
    // Two ids are new here, "Beta 2" and "Epsilon", and one of them is the renamed Beta. The
    // copy's place right after "Beta 2" shows that the right one was taken.
    row("renamed beside a note added here", s, withStart("Beta\n", "Beta 2\nEpsilon\n"),
        withStart("Beta", "Beta|more"),
        withStart("Beta\n", "Beta 2\nBeta (conflict)|more\nEpsilon\n"));
    // Flags and text merge apart from each other: the result has the flags of one side and the
    // text of the other, without a copy.
    row("flags here, text there", s, withStart("Gamma|body", "Gamma|body !7"),
        withStart("Gamma|body", "Gamma|body 2"), withStart("Gamma|body", "Gamma|body 2 !7"));
    // Texts changed on both sides merge by lines where the changes keep apart.
    auto gamma = [](const QString& note) { return withStart("Gamma|body", qPrintable(note)); };
    const QString three = gamma("Gamma|one|two|three");
    row("lines added at both ends of one text", three, gamma("Gamma|top|one|two|three"),
        gamma("Gamma|one|two|three|end"), gamma("Gamma|top|one|two|three|end"));
    row("one line changed here, another there", three, gamma("Gamma|ONE|two|three"),
        gamma("Gamma|one|two|THREE"), gamma("Gamma|ONE|two|THREE"));
    // A line changed in two ways cannot be settled, so both texts are kept whole, and the one from
    // theirs does not get mixed with lines from ours.
    row("the same line changed on both", three, gamma("Gamma|one|mine|three"),
        gamma("Gamma|one|theirs|three"),
        gamma("Gamma|one|mine|three\nGamma (conflict)|one|theirs|three"));
    // "new" was added at the same place by both sides and must stand there once, beside the change
    // to "ONE" that one side made.
    row("the same line added on both", three, gamma("Gamma|one|two|new|three"),
        gamma("Gamma|ONE|two|new|three"), gamma("Gamma|ONE|two|new|three"));
    row("renamed here, a line changed below there", three, gamma("Gamma 2|one|two|three"),
        gamma("Gamma|one|two|THREE"), gamma("Gamma 2|one|two|THREE"));
    row("a Markdown note", gamma("Gamma|- one|- two|- three ~md"),
        gamma("Gamma|- one, done|- two|- three ~md"), gamma("Gamma|- one|- two|- three|- four ~md"),
        gamma("Gamma|- one, done|- two|- three|- four ~md"));
    // Unlike flags, a changed view does not combine with a text changed on the other side: the
    // result is a copy, although the lines themselves would merge.
    row("view changed here, text there", three, gamma("Gamma|one|two|three ~md"),
        gamma("Gamma|one|two|THREE"),
        gamma("Gamma|one|two|three ~md\nGamma (conflict)|one|two|THREE"));
    // A protected note's text is sealed: its lines say nothing. The editor keeps its title.
    row("a protected note changed on both", gamma("Gamma|one|two|three !15"),
        gamma("Gamma|ONE|two|three !15"), gamma("Gamma|one|two|THREE !15"),
        gamma("Gamma|ONE|two|three !15\nGamma (conflict)|=Gamma|one|two|THREE !15"));
    // Ours moves l2 from before l3 to behind l10, past the line l6 that theirs changes to L6. Both
    // edits must arrive, with l2 standing once.
    const QString lines = "Gamma|l1|l2|l3|l4|l5|l6|l7|l8|l9|l10|l11|l12";
    row("a long text, lines moved here, one changed there", gamma(lines),
        gamma("Gamma|l1|l3|l4|l5|l6|l7|l8|l9|l10|l2|l11|l12"),
        gamma(QString(lines).replace("l6", "L6")),
        gamma("Gamma|l1|l3|l4|l5|L6|l7|l8|l9|l10|l2|l11|l12"));
    // A retitled note's pictures move with their folder; those the other side added follow.
    const QString pictures = "Gamma|![image](Gamma/img0.png)|one|two";
    // Theirs adds its picture under the old folder "Gamma", but the merged note is titled "Gamma
    // 2", so the added reference must come out with "Gamma_2" like the first one.
    row("renamed with pictures here, a picture added there", gamma(pictures),
        gamma("Gamma 2|![image](Gamma_2/img0.png)|one|two"),
        gamma(pictures + "|![image](Gamma/img1.png)"),
        gamma("Gamma 2|![image](Gamma_2/img0.png)|one|two|![image](Gamma_2/img1.png)"));
    // The rename changes the picture line and ours changes the line next to it, so the changes
    // touch and a copy is made. Ours keeps its title, yet the references in both notes name
    // "Gamma_2", also for img1.png, which ours added under "Gamma".
    row("renamed with pictures there, the next line changed here", gamma(pictures),
        gamma("Gamma|![image](Gamma/img0.png)|ONE|two|![image](Gamma/img1.png)"),
        gamma("Gamma 2|![image](Gamma_2/img0.png)|one|two"),
        gamma("Gamma|![image](Gamma_2/img0.png)|ONE|two|![image](Gamma_2/img1.png)\n"
              "Gamma 2 (conflict)|![image](Gamma_2/img0.png)|one|two"));
    row("added on each side", s, withStart("  A2\n", "  A2\n  A3\n"),
        withStart("Beta\n", "Beta\nDelta\n"),
        withStart("  A2\nBeta\n", "  A2\n  A3\nBeta\nDelta\n"));
    // Where both sides insert at one place, the note from ours comes first, then the one from
    // theirs.
    row("added at one place on both", s, withStart("  A1\n", "  A1\n  Mine\n"),
        withStart("  A1\n", "  A1\n  Theirs\n"), withStart("  A1\n", "  A1\n  Mine\n  Theirs\n"));
    row("added first on both", s, "Mine\n" + s, "Theirs\n" + s, "Mine\nTheirs\n" + s);
    row("one note added on both", s, withStart("Beta\n", "Beta\nTodo\n"),
        withStart("Beta\n", "Beta\nTodo\n"), withStart("Beta\n", "Beta\nTodo\n"));
    row("one id added on both with other texts", s, withStart("Beta\n", "Beta\nTodo|mine\n"),
        withStart("Beta\n", "Beta\nTodo|theirs\n"),
        withStart("Beta\n", "Beta\nTodo|mine\nTodo#Todo!|theirs\n"));
    row("removed here", s, withStart("Beta\n", ""), s, withStart("Beta\n", ""));
    row("removed there", s, s, withStart("  A1\n", ""), withStart("  A1\n", ""));
    // A change weighs more than a removal: the note comes back with its changed text.
    row("removed here, changed there", s, withStart("Gamma|body\n", ""),
        withStart("Gamma|body", "Gamma|body 2"), withStart("Gamma|body", "Gamma|body 2"));
    // Alpha returns only to hold A3, the new note from theirs. A1 and A2, which theirs left
    // unchanged, stay removed.
    row("removed with its subtree here, a child added there", s,
        withStart("Alpha\n  A1\n  A2\n", ""), withStart("  A2\n", "  A2\n  A3\n"),
        withStart("Alpha\n  A1\n  A2\n", "Alpha\n  A3\n"));
    row("moved here", s, "Alpha\n  A1\n  A2\n  Beta\nGamma|body\n", s,
        "Alpha\n  A1\n  A2\n  Beta\nGamma|body\n");
    row("moved there", s, s, "Alpha\n  A1\nBeta\nGamma|body\nA2\n",
        "Alpha\n  A1\nBeta\nGamma|body\nA2\n");
    // A note has one full place, so two moves cannot both hold, and the one from ours does.
    row("moved differently on both", s, "Alpha\n  A1\n  A2\n  Beta\nGamma|body\n",
        "Alpha\n  A1\n  A2\nGamma|body\n  Beta\n", "Alpha\n  A1\n  A2\n  Beta\nGamma|body\n");
    row("moved here, changed there", s, "Alpha\n  A1\n  A2\nGamma|body\n  Beta\n",
        withStart("Beta", "Beta|more"), "Alpha\n  A1\n  A2\nGamma|body\n  Beta|more\n");
    row("moved up there, added here", s, withStart("  A2\n", "  A2\n  A3\n"),
        "Alpha\n  A2\n  A1\nBeta\nGamma|body\n", "Alpha\n  A2\n  A1\n  A3\nBeta\nGamma|body\n");
    // Taken together, the moves would put Beta below Gamma and Gamma below Beta, cut off from the
    // root. One has to give way, and ours stands.
    row("moves into each other", s, "Alpha\n  A1\n  A2\nBeta\n  Gamma|body\n",
        "Alpha\n  A1\n  A2\nGamma|body\n  Beta\n", "Alpha\n  A1\n  A2\nBeta\n  Gamma|body\n");
    // A move counts as a change too and outlives the removal on the other side.
    row("removed here, moved there", s, withStart("Beta\n", ""),
        "Alpha\n  A1\n  A2\n  Beta\nGamma|body\n", "Alpha\n  A1\n  A2\n  Beta\nGamma|body\n");
    // Clones.
    row("link added here", s, s + "  @A1\n", s, s + "  @A1\n");
    row("link removed there", s + "  @A1\n", s + "  @A1\n", s, s);
    row("link added on each side", s, s + "  @A1\n", withStart("Beta\n", "Beta\n  @A2\n"),
        withStart("Beta\n", "Beta\n  @A2\n") + "  @A1\n");
    row("link moved here", withStart("Beta\n", "Beta\n  @A1\n"), s + "  @A1\n",
        withStart("Beta\n", "Beta\n  @A1\n"), s + "  @A1\n");
    // A link added below Beta does not bring Beta back, unlike a new note in the row about A3. The
    // linked A1 still has its full place, so no text is lost.
    row("link added below a note removed there", s, withStart("Beta\n", "Beta\n  @A1\n"),
        withStart("Beta\n", ""), withStart("Beta\n", ""));
    // Here the removed note is the target of a new link, and it stays: without its full place the
    // link would point at nothing.
    row("link to a note removed there", s, withStart("  A2\n", "  A2\n  @Beta\n"),
        withStart("Beta\n", ""), withStart("  A2\n", "  A2\n  @Beta\n"));
    // Ours drops both the full place of A1 and its link. The text changed in theirs brings the
    // note back, and the link with it.
    row("note with a clone removed here, changed there", withStart("Beta\n", "Beta\n  @A1\n"),
        withStart("  A1\n", ""), withStart("  A1\n  A2\nBeta\n", "  A1|more\n  A2\nBeta\n  @A1\n"),
        withStart("  A1\n  A2\nBeta\n", "  A1|more\n  A2\nBeta\n  @A1\n"));
    // Each link is fine alone, but together Beta and Gamma would hold each other in a circle. The
    // link from ours is kept and the other left out.
    row("links into each other", s, withStart("Beta\n", "Beta\n  @Gamma\n"), s + "  @Beta\n",
        withStart("Beta\n", "Beta\n  @Gamma\n"));
    // In ours A1 stands in full where its link was before. The result must have it there once, not
    // as note and link below the same parent.
    row("full place removed here, clone kept", withStart("Beta\n", "Beta\n  @A1\n"),
        "Alpha\n  A2\nBeta\n  A1\nGamma|body\n", withStart("Beta\n", "Beta\n  @A1\n"),
        "Alpha\n  A2\nBeta\n  A1\nGamma|body\n");
}

void TestMerge::threeWay()
{
    QFETCH(QString, base);
    QFETCH(QString, ours);
    QFETCH(QString, theirs);
    QFETCH(QString, expected);
    Workspace ws;
    const Tree b = treeOf(base), o = treeOf(ours), t = treeOf(theirs);
    const merge::DriverRun run = mergeFiles(ws, b, o, t);
    // A merge that had to make conflict copies counts as merged as well, so every row expects the
    // same exit code.
    QCOMPARE(run.exitCode, int(merge::Merged));
    Tree result;
    const Outcome read = merge::readTree(ws.path("ours.xml"), result);
    QVERIFY2(read, qPrintable(read.reason));
    QCOMPARE(outlineOf(result), expected);
    // These two checks do not depend on the expected outline. They would also catch a row whose
    // expectation itself drops a note from one of the sides.
    QCOMPARE(lostNotes(b, o, result), QStringList());
    QCOMPARE(lostNotes(b, t, result), QStringList());
}

void TestMerge::rootName()
{
    // First theirs alone renames the root and its name is taken. Then both have renamed it, and
    // ours wins without any copy, as there is one root.
    Tree base = treeOf(start), ours = base, theirs = base;
    theirs.notes[0].name = "Home";
    QCOMPARE(::rootName(merge::mergeTrees(base, ours, theirs, mergeTime).tree), "Home");
    ours.notes[0].name = "Mine";
    QCOMPARE(::rootName(merge::mergeTrees(base, ours, theirs, mergeTime).tree), "Mine");
}

// git gives an empty base for a file that both sides added.
void TestMerge::emptyBase()
{
    Workspace ws;
    // With nothing to compare against, every note counts as added on both sides. Alpha is alike
    // and comes out once, while the two Betas differ and both stay. An empty file passes here as
    // the base; as ours it is refused, as the rows of hostileFiles show.
    ws.write("base.xml", "");
    const QStringList paths{ws.path("base.xml"), ws.path("ours.xml"), ws.path("theirs.xml")};
    QVERIFY(merge::writeTree(treeOf("Alpha\nBeta|mine\n"), paths[1]).ok);
    QVERIFY(merge::writeTree(treeOf("Alpha\nBeta|theirs\n"), paths[2]).ok);
    QCOMPARE(merge::runDriver(paths, mergeTime).exitCode, int(merge::Merged));
    Tree result;
    QVERIFY(merge::readTree(paths[1], result));
    QCOMPARE(outlineOf(result), "Alpha\nBeta|mine\nBeta#Beta!|theirs\n");
}

void TestMerge::summary()
{
    Workspace ws;
    // Ours changes Beta and Gamma and adds New; theirs changes Beta and Gamma and removes A2. Beta
    // merges line by line into ONE, two, THREE, and Gamma needs a copy. That leaves Alpha, A1,
    // Beta, Gamma, the copy and New: the 6 notes of the message, the root not counted.
    const Tree base = treeOf(withStart("Beta", "Beta|one|two|three"));
    const Tree ours = treeOf(withStart("Beta\nGamma|body", "Beta|ONE|two|three\nGamma|mine\nNew"));
    const Tree theirs = treeOf("Alpha\n  A1\nBeta|one|two|THREE\nGamma|theirs\n");
    const merge::DriverRun run = mergeFiles(ws, base, ours, theirs);
    QCOMPARE(run.exitCode, int(merge::Merged));
    const QStringList lines = run.output.split('\n', Qt::SkipEmptyParts);
    // One line for the figures, one for the number of copies with a hint for finding them, and one
    // naming the single copy.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], "kestrelbook-merge: merged notes.xml note by note: notes 6; changed on "
                       "this computer 3, on the other computer 2; added 1, removed 1; merged "
                       "inside 1 note.");
    QVERIFY2(lines[1].startsWith("kestrelbook-merge: conflict copies made: 1.") &&
                 lines[1].contains("Search for \"(conflict\""),
             qPrintable(lines[1]));
    QCOMPARE(lines[2], "kestrelbook-merge: conflict copy: Gamma" + copyMark);
}

namespace
{

// Random edits of the kinds a user makes, on the plain tree: a note renamed (its id follows
// its title), its text or flags changed, added, removed with its subtree, moved, linked or
// unlinked.
class Editor
{
public:
    // The seed settles every edit, so a failing run can be repeated from its number. The side's
    // name goes into each title and line that is made up, which keeps the inventions of the two
    // sides apart.
    Editor(Tree tree, quint32 seed, const QString& side)
        : tree(std::move(tree)), random(seed), side(side)
    {
    }

    Tree edit(int count)
    {
        for (int i = 0; i < count; ++i) {
            // Titles and texts are edited twice as often as the rest.
            const int kind = int(random.bounded(10)) % 8;
            const int n = pick();
            // The root cannot be renamed, moved or removed; adding works all the same, since it
            // picks its own parent. A skipped round still counts, so an edit may make fewer than
            // count changes.
            if (n == 0 && kind != 3)
                continue;
            Note& note = tree.notes[n];
            switch (kind) {
            case 0:
                // The round's number makes the new title, and with it the id, unique within the
                // side. The first line of the text has to follow the title.
                note.name += " " + side + QString::number(i);
                note.id = note.name;
                note.text = note.name + restOf(note.text);
                break;
            case 1: {
                // Mostly one of a few notes, so that both sides edit the same texts.
                const int shared = 1 + int(random.bounded(3));
                // The shared notes are those at indices 1 to 3. If the one drawn still lives, it
                // is edited in three cases of four, otherwise the note picked above.
                editLines(alive(shared) && random.bounded(4) > 0 ? tree.notes[shared] : note, i);
                break;
            }
            case 2:
                note.flags ^= quint8(1u << random.bounded(8));
                break;
            case 3: {
                Note added;
                added.name = side + " new " + QString::number(i);
                added.id = added.name;
                added.text = added.name;
                const int parent = pick();
                tree.add(added, parent);
                // Anywhere among the children, as an insert does.
                QList<int>& siblings = tree.children[parent];
                // The new note was appended last and moves to any index from 0 to the last. The
                // reference to the list is taken after the note was added, since adding may move
                // the lists in memory.
                siblings.move(siblings.size() - 1, int(random.bounded(int(siblings.size()))));
                tidy(parent);
                break;
            }
            case 4:
                remove(n);
                break;
            case 5: {
                const int to = pick();
                // A note cannot go below itself or anything it leads to, links included, since
                // that would close a circle.
                if (!reaches(n, to)) {
                    tree.children[tree.home[n]].removeOne(n);
                    // If the new parent had a link to the note, the link goes, so that the note is
                    // not among its children twice. When the new parent is the old one, the note
                    // just moves to the end.
                    tree.children[to].removeOne(n);
                    tree.home[n] = to;
                    tree.children[to].append(n);
                    tidy(to);
                }
                break;
            }
            case 6: {
                const int holder = pick();
                // The holder must neither have the note already nor be reachable from it. The link
                // goes to the end of the list, where links belong, so no tidying is needed.
                if (holder != tree.home[n] && !tree.children[holder].contains(n) &&
                    !reaches(n, holder))
                    tree.children[holder].append(n);
                break;
            }
            case 7:
                // Takes away the first link found and stops. The full place is passed over by the
                // test on home before removeOne, which changes the list, is reached; a note
                // without links stays untouched.
                for (int p = 0; p < tree.size(); ++p)
                    if (tree.home[n] != p && alive(p) && tree.children[p].removeOne(n))
                        break;
                break;
            }
        }
        return compact();
    }

private:
    // A line added at the end or elsewhere, changed or removed; the title line stays.
    void editLines(Note& note, int i)
    {
        QStringList lines = note.text.split('\n');
        const QString line = side + " line " + QString::number(i);
        const int at = 1 + int(random.bounded(int(lines.size())));
        switch (random.bounded(4)) {
        case 0:
            lines.append(line);
            break;
        case 1:
            lines.insert(at, line);
            break;
        case 2:
            if (at < lines.size())
                lines[at] = line;
            break;
        case 3:
            if (at < lines.size())
                lines.removeAt(at);
            break;
        }
        note.text = lines.join('\n');
    }

    static QString restOf(const QString& text)
    {
        // The line break comes along, so the result can be put straight behind a new title. A text
        // of one line gives an empty string.
        const qsizetype at = text.indexOf('\n');
        return at < 0 ? QString() : text.mid(at);
    }

    bool alive(int n) const { return n == 0 || tree.home[n] >= 0; }

    // A living note, or the root now and then: the root always lives.
    int pick()
    {
        // Drawing from a list of the living takes one random number per pick. The list holds at
        // least the root, so the bound is above zero.
        QList<int> living;
        for (int i = 0; i < tree.size(); ++i)
            if (alive(i))
                living.append(i);
        return living[int(random.bounded(int(living.size())))];
    }

    // Whether from stands above to through any children, links included.
    bool reaches(int from, int to) const
    {
        // The start counts as reached, so asking about a note and itself gives true. The set of
        // seen notes keeps one that is reachable on several ways from being walked again.
        QList<int> pending{from};
        QSet<int> seen;
        while (!pending.isEmpty()) {
            const int at = pending.takeLast();
            if (at == to)
                return true;
            if (seen.contains(at))
                continue;
            seen.insert(at);
            pending.append(tree.children[at]);
        }
        return false;
    }

    void remove(int n)
    {
        // The loop runs over a copy, because removing a child takes it out of this very list.
        // Children that are only linked here have their home elsewhere and live on.
        for (int c : QList<int>(tree.children[n]))
            if (tree.home[c] == n)
                remove(c);
        // This drops the full place and all links to the note, so no living note refers to it. Its
        // slot stays with home -1, which keeps the indices of the other notes valid until compact.
        for (int p = 0; p < tree.size(); ++p)
            tree.children[p].removeAll(n);
        tree.children[n].clear();
        tree.home[n] = -1;
    }

    // The reader puts notes in full before links.
    void tidy(int p)
    {
        // The partition is stable, so the order within each of the two groups is kept. Without
        // this step a tree would differ from its read-back in the order of children, which facts
        // compares.
        std::stable_partition(tree.children[p].begin(), tree.children[p].end(),
                              [&](int c) { return tree.home[c] == p; });
    }

    Tree compact() const
    {
        Tree out = Tree::empty();
        out.notes[0] = tree.notes[0];
        // index leads from the old number of a note to its new one. Walking from the root through
        // full places reaches the living notes alone, and parents come before their children, so
        // index[order[k]] is known when a child is added.
        QList<int> index(tree.size(), -1);
        index[0] = 0;
        QList<int> order{0};
        for (int k = 0; k < order.size(); ++k)
            for (int c : tree.children[order[k]])
                if (tree.home[c] == order[k]) {
                    index[c] = out.add(tree.notes[c], index[order[k]]);
                    order.append(c);
                }
        // Links wait for a second pass, because a target may get its new number only after the
        // note that links to it. They end up behind the notes in full.
        for (int p : order)
            for (int c : tree.children[p])
                if (tree.home[c] != p)
                    out.children[index[p]].append(index[c]);
        return out;
    }

    Tree tree;
    QRandomGenerator random;
    QString side;
};

Tree randomTree(quint32 seed, int count)
{
    QRandomGenerator random(seed);
    Tree tree = Tree::empty();
    for (int i = 1; i <= count; ++i) {
        Note note;
        note.name = "Note " + QString::number(i);
        note.id = note.name;
        note.text = note.name;
        // Up to seven lines, each with the note's number and its own, as "body 3.2". No line
        // occurs in two notes, so a line found in the result can be traced to its note.
        for (int k = int(random.bounded(8)); k > 0; --k)
            note.text += "\nbody " + QString::number(i) + "." + QString::number(k);
        // The parent is any note made so far, the root included, which gives trees of varied depth
        // and width.
        tree.add(note, int(random.bounded(tree.size())));
    }
    // Links to leaves from notes that are neither their ancestors nor below them.
    for (int k = 0; k < count / 5; ++k) {
        const int target = 1 + int(random.bounded(count));
        const int holder = 1 + int(random.bounded(count));
        // The target must have no children at this moment, so the new link cannot close a circle.
        // Rounds with an unfit pair are skipped, so there are at most count / 5 links, 8 for 40
        // notes.
        if (!tree.children[target].isEmpty() || holder == target || tree.home[target] == holder ||
            tree.children[holder].contains(target))
            continue;
        bool above = false;
        for (int at = holder; at > 0; at = tree.home[at])
            above |= at == target;
        if (!above)
            tree.children[holder].append(target);
    }
    return tree;
}

// What the tree holds as a set of facts, for comparing a tree with the same tree read back.
QStringList facts(const Tree& tree)
{
    // Notes appear by id instead of index, and the lines are sorted, because two equal trees may
    // number their notes differently. The order of children within a line is kept and does count.
    QStringList lines;
    for (int p = 0; p < tree.size(); ++p) {
        const Note& note = tree.notes[p];
        QString line = note.id + " | " + note.name + " | " + note.text + " | " +
                       QString::number(note.flags) + " <";
        for (int c : tree.children[p])
            line += " " + QString(tree.isLink(p, c) ? "@" : "") + tree.notes[c].id;
        lines << line;
    }
    lines.sort();
    return lines;
}

} // namespace

// Random edits on two copies of a random tree: every note that either side made or changed is
// in the result, whole or with every line that side added to it, which the reader takes back
// whole, and merging the result with either side as a base again changes nothing.
void TestMerge::randomEdits()
{
    // Adds up the texts merged line by line over all seeds, to show at the end that the random
    // edits reach that path at all.
    int mergedInside = 0;
    for (quint32 seed = 1; seed <= 40; ++seed) {
        Workspace ws;
        const Tree base = randomTree(seed, 40);
        // The sides get different seeds, 8 and 9 for the first round, 15 and 16 for the second, so
        // no two editors share a sequence.
        const Tree ours = Editor(base, seed * 7 + 1, "mine").edit(12);
        const Tree theirs = Editor(base, seed * 7 + 2, "theirs").edit(12);
        const merge::DriverRun run = mergeFiles(ws, base, ours, theirs);
        QVERIFY2(run.exitCode == merge::Merged,
                 qPrintable(QString("seed %1: %2").arg(seed).arg(run.output)));
        Tree result;
        const Outcome read = merge::readTree(ws.path("ours.xml"), result);
        QVERIFY2(read, qPrintable(QString("seed %1: %2").arg(seed).arg(read.reason)));
        QVERIFY2(lostNotes(base, ours, result).isEmpty(),
                 qPrintable(QString("seed %1: ours lost %2")
                                .arg(seed)
                                .arg(lostNotes(base, ours, result).join(", "))));
        QVERIFY2(lostNotes(base, theirs, result).isEmpty(),
                 qPrintable(QString("seed %1: theirs lost %2")
                                .arg(seed)
                                .arg(lostNotes(base, theirs, result).join(", "))));
        // Read back whole: the merge's own tree and the file agree, save for links the reader
        // passes over.
        const merge::Result merged = merge::mergeTrees(base, ours, theirs, mergeTime);
        // The driver reports in words, so the same merge is run again in memory for its figures
        // and its tree. With the same inputs and time it has to match the file.
        mergedInside += merged.summary.mergedInside;
        if (run.output.contains("links left out") == false)
            QVERIFY2(facts(merged.tree) == facts(result), qPrintable(QString("seed %1").arg(seed)));
        // Once merged, a side that merges the result in again gets the result.
        const Tree again = merge::mergeTrees(ours, result, ours, mergeTime).tree;
        // The side stands as base and as theirs, so against that base only the result has changes,
        // and they must all be taken.
        QVERIFY2(facts(again) == facts(result), qPrintable(QString("seed %1 again").arg(seed)));
    }
    // The edits meet in some texts without touching the same lines.
    QVERIFY(mergedInside > 0);
}

// Each side's moves keep the tree within what the reader takes, both together do not: nothing
// is written.
void TestMerge::tooDeepToWrite()
{
    // Gives count notes, each one level below the last, starting at level from: chain("A", 0, 3)
    // is A0 with A1 below it and A2 below that.
    auto chain = [](const QString& name, int from, int count) {
        QString text;
        for (int k = 0; k < count; ++k)
            text += QString((from + k) * 2, ' ') + name + QString::number(k) + "\n";
        return text;
    };
    const int length = 40;
    const QString base = chain("A", 0, length) + chain("B", 0, length) + chain("C", 0, length);
    // Ours hangs B0 below A39 and theirs hangs C0 below B39, which makes 80 levels on each side.
    // Merged, the three chains would follow one another to 120 levels. The test needs the reader's
    // bound to lie between the two.
    const QString ours = chain("A", 0, length) + chain("B", length, length) + chain("C", 0, length);
    const QString theirs =
        chain("A", 0, length) + chain("B", 0, length) + chain("C", length, length);
    Workspace ws;
    const Tree b = treeOf(base), o = treeOf(ours), t = treeOf(theirs);
    const QStringList paths{ws.path("base.xml"), ws.path("ours.xml"), ws.path("theirs.xml")};
    const Tree* trees[] = {&b, &o, &t};
    for (int k = 0; k < 3; ++k)
        QVERIFY(merge::writeTree(*trees[k], paths[k]).ok);
    // Kept to compare byte for byte after the refusal: ours must not even be rewritten with the
    // same tree.
    const QByteArray before = Workspace::read(paths[1]);
    const merge::DriverRun run = merge::runDriver(paths, mergeTime);
    QCOMPARE(run.exitCode, int(merge::NotWritten));
    QVERIFY2(run.output.contains("would not read back"), qPrintable(run.output));
    QCOMPARE(Workspace::read(paths[1]), before);
}

void TestMerge::hostileFiles_data()
{
    // which is the index of the file to spoil: 0 for base, 1 for ours, 2 for theirs. bytes is its
    // new content, except that "-" stands for no file and "/" for a folder in its place.
    QTest::addColumn<int>("which");
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray conflict = "<task name=\"root\">\n"
                                "<<<<<<< HEAD\n"
                                "    <task name=\"A\" id=\"A\" flags=\"5\"/>\n"
                                "=======\n"
                                "    <task name=\"B\" id=\"B\" flags=\"5\"/>\n"
                                ">>>>>>> theirs\n"
                                "</task>\n";
    // Well-formed, with both sides' lines in a note's text.
    const QByteArray conflictInText = "<task name=\"root\">\n"
                                      "    <task name=\"A\" id=\"A\" flags=\"5\" text=\"A\n"
                                      "<<<<<<< HEAD\nmine\n=======\ntheirs\n>>>>>>> theirs\"/>\n"
                                      "</task>\n";
    // Each level links both notes of the level below: billions of items from a few lines.
    QByteArray links = "<task name=\"root\">\n";
    // Followed through, a0 leads to 2 notes, then 4, then 8, doubling at each of the 40 levels.
    // The elements themselves are barely nested, so the bound on depth does not catch this file;
    // the number of items has to.
    for (int level = 0; level < 40; ++level)
        links += QString("<task name=\"a%1\"><link with=\"a%2\"/><link with=\"b%2\"/></task>"
                         "<task name=\"b%1\"><link with=\"a%2\"/><link with=\"b%2\"/></task>\n")
                     .arg(level)
                     .arg(level + 1)
                     .toUtf8();
    // The last two notes give the links of level 39 their targets, so that the file is refused for
    // its size and not for a missing note.
    links += "<task name=\"a40\"/><task name=\"b40\"/></task>\n";
    QByteArray deep;
    for (int level = 0; level < 200; ++level)
        deep += "<task name=\"d\">";
    for (int level = 0; level < 200; ++level)
        deep += "</task>";
    // Each kind of bad file is tried in all three positions, as the driver has to read all of them
    // before it writes.
    for (int which : {0, 1, 2}) {
        const QByteArray side = QByteArray::number(which);
        QTest::newRow("conflict markers " + side) << which << conflict;
        QTest::newRow("conflict markers in a text " + side) << which << conflictInText;
        QTest::newRow("not XML " + side) << which << QByteArray("notes, not XML");
        QTest::newRow("links beyond the bounds " + side) << which << links;
        QTest::newRow("nested too deep " + side) << which << deep;
        QTest::newRow("two top elements " + side)
            << which << QByteArray("<task name=\"root\"/><task name=\"other\"/>");
    }
    // There is no such row for the base, because an empty base is a valid input.
    QTest::newRow("empty ours") << 1 << QByteArray();
    QTest::newRow("missing theirs") << 2 << QByteArray("-");
    QTest::newRow("folder as base") << 0 << QByteArray("/");
}

// A file that does not read as a tree stops the merge before anything is written.
void TestMerge::hostileFiles()
{
    QFETCH(int, which);
    QFETCH(QByteArray, bytes);
    Workspace ws;
    const QStringList paths{ws.path("base.xml"), ws.path("ours.xml"), ws.path("theirs.xml")};
    // All three files are good at first and then one is replaced, so the refusal can come from
    // that file alone.
    for (const QString& path : paths)
        QVERIFY(merge::writeTree(treeOf(start), path).ok);
    QFile::remove(paths[which]);
    if (bytes == "/")
        QVERIFY(QDir().mkdir(paths[which]));
    else if (bytes != "-")
        ws.write(QFileInfo(paths[which]).fileName(), bytes);
    // Read after the replacement, since ours may itself be the spoiled file and must then stay
    // spoiled in just the same way.
    const QByteArray oursNow = Workspace::read(paths[1]);

    const merge::DriverRun run = merge::runDriver(paths + QStringList{"notes.xml"}, mergeTime);
    QCOMPARE(run.exitCode, int(merge::Unreadable));
    QVERIFY2(run.output.contains("does not read as a tree"), qPrintable(run.output));
    QCOMPARE(Workspace::read(paths[1]), oursNow);
    // No temporary file of a replacement either.
    for (const QString& name : QDir(ws.path(".")).entryList(QDir::Files | QDir::Hidden))
        QVERIFY2(QStringList({"base.xml", "ours.xml", "theirs.xml"}).contains(name),
                 qPrintable(name));
}

// The program itself, as git runs it: a pipe is refused without waiting for it, a merge that
// worked exits 0 and writes over ours, and wrong arguments say how to call it.
void TestMerge::program()
{
    Workspace ws;
    const QStringList paths{ws.path("base.xml"), ws.path("ours.xml"), ws.path("theirs.xml")};
    QVERIFY(merge::writeTree(treeOf(start), paths[0]).ok);
    QVERIFY(merge::writeTree(treeOf(withStart("Beta", "Beta|mine")), paths[1]).ok);
    QVERIFY(merge::writeTree(treeOf(withStart("Beta", "Beta|theirs")), paths[2]).ok);
    // Runs the built program in a process of its own, while the other tests call the driver inside
    // this one. Both output channels are joined, so it does not matter on which of them a message
    // comes.
    auto run = [](const QStringList& arguments) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(KBK_MERGE_PROGRAM, arguments);
        // The limit is a minute. A program that hung on the pipe would give -1 here, which fails
        // the comparison of exit codes instead of blocking the test run.
        if (!process.waitForFinished(60000))
            return qMakePair(-1, QString("did not finish"));
        return qMakePair(process.exitCode(), QString::fromUtf8(process.readAll()));
    };

    const auto usage = run({paths[0]});
    QCOMPARE(usage.first, int(merge::WrongArguments));
    QVERIFY(usage.second.contains("usage: kestrelbook-merge BASE OURS THEIRS [PATH]"));

#ifdef Q_OS_UNIX
    const QString pipe = ws.path("pipe.xml");
    // Nobody writes to this pipe, so simply opening it for reading would wait without end. The
    // program must look at the kind of file first.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QByteArray before = Workspace::read(paths[1]);
    const auto refused = run({paths[0], paths[1], pipe, "notes.xml"});
    QCOMPARE(refused.first, int(merge::Unreadable));
    QVERIFY2(refused.second.contains("is not a regular file"), qPrintable(refused.second));
    QCOMPARE(Workspace::read(paths[1]), before);
#endif

    const auto merged = run(paths + QStringList{"notes.xml"});
    QCOMPARE(merged.first, int(merge::Merged));
    // The program is not given a time, so the date in the copy's title cannot be foretold; the
    // test counts copies and notes instead.
    QVERIFY2(merged.second.contains("conflict copies made: 1"), qPrintable(merged.second));
    Tree result;
    QVERIFY(merge::readTree(paths[1], result));
    // The root, the five notes of start and the conflict copy of Beta.
    QCOMPARE(result.size(), 7);
}

// The tests need no window system, so the main function made here sets up a core application only.
// The moc output is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_GUILESS_MAIN(TestMerge)
#include "tst_merge.moc"
