/*
 * Carries out one merge of three database files and turns its outcome into an exit code and a
 * text. runDriver checks the arguments, reads the files into trees, has mergeTrees join them and
 * writes the result over the second file. Each failing step returns at once with its own exit
 * code, and nothing is written before all three files have been read. Only a written merge reaches
 * report, which words the counts of the merge and of the writer. Printing is left to the caller.
 */
#include "driver.h"

#include "conflictcopies.h"
#include "mergetree.h"
#include "treefile.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace merge
{

namespace
{

// Builds the text from the summary; the first sentence is always there, the later ones only where
// their count is above zero.
QString report(const QString& name, const Summary& s, int droppedLinks)
{
    const QString program = QStringLiteral("kestrelbook-merge: ");
    QString out =
        program + QCoreApplication::translate(
                      "merge",
                      "merged %1 note by note: notes %2; changed on this computer %3, on the other "
                      "computer %4; added %5, removed %6")
                      .arg(name)
                      .arg(s.notes)
                      .arg(s.fromOurs)
                      .arg(s.fromTheirs)
                      .arg(s.added)
                      .arg(s.removed);
    // The number one has a string of its own, because these translate calls pass no count to
    // choose a plural form by.
    if (s.mergedInside > 0)
        out += s.mergedInside == 1
                   ? QCoreApplication::translate("merge", "; merged inside 1 note")
                   : QCoreApplication::translate("merge", "; merged inside %1 notes")
                         .arg(s.mergedInside);
    out += ".\n";
    // In the titles listed below, line breaks become spaces: "a\nb" is printed as "a b", so a
    // title cannot spill into a second line.
    if (s.conflictCopies > 0) {
        out += program +
               QCoreApplication::translate(
                   "merge",
                   "conflict copies made: %1. A note changed differently on both computers "
                   "keeps this computer's version; the other computer's stands right after it, "
                   "its title followed by \"(conflict\" and the date. Search for \"(conflict\" "
                   "to find them.\n")
                   .arg(s.conflictCopies);
        // One line each, in a form the program picks out of the synchronisation's output.
        for (QString title : s.conflictTitles)
            out += conflictCopyLine() + title.replace('\r', ' ').replace('\n', ' ') + "\n";
    }
    if (s.keptRemoved > 0)
        out += program + QCoreApplication::translate(
                             "merge",
                             "notes removed on one computer and kept for what the other changed in "
                             "or below them: %1.\n")
                             .arg(s.keptRemoved);
    // The merge leaves out some links and the writer may leave out more; the user sees one sum, so
    // 1 and 2 give 3.
    if (s.droppedLinks + droppedLinks > 0)
        out += program +
               QCoreApplication::translate(
                   "merge", "links left out because they would place a note below itself: %1.\n")
                   .arg(s.droppedLinks + droppedLinks);
    return out;
}

} // namespace

// The time is passed in and goes into the titles of conflict copies.
DriverRun runDriver(const QStringList& arguments, const QDateTime& now)
{
    // The exit code starts as Merged, so each failure below must set its own before returning.
    DriverRun run;
    const QString program = QStringLiteral("kestrelbook-merge: ");
    if (arguments.size() < 3 || arguments.size() > 4) {
        run.exitCode = WrongArguments;
        run.output =
            program + QCoreApplication::translate(
                          "merge", "usage: kestrelbook-merge BASE OURS THEIRS [PATH]\n"
                                   "Merges three versions of a database note by note and writes "
                                   "the result over OURS; for git: "
                                   "merge.kestrelbook.driver \"kestrelbook-merge %O %A %B %P\"\n");
        return run;
    }
    // This name serves the messages only; the files are opened by the first three arguments.
    // Without PATH the path of OURS stands in for it.
    const QString name = arguments.size() == 4 ? arguments[3] : arguments[1];
    // In the order of the arguments, so that one index picks the path, the tree and its
    // description.
    const QString roles[3] = {QCoreApplication::translate("merge", "the common version"),
                              QCoreApplication::translate("merge", "this computer's version"),
                              QCoreApplication::translate("merge", "the other computer's version")};
    Tree trees[3];
    for (int k = 0; k < 3; ++k) {
        const QString& path = arguments[k];
        const QFileInfo info(path);
        // Only the base may be empty; an empty OURS or THEIRS goes to readTree like any other
        // file. The isFile test matters because QFileInfo gives size 0 for a missing file too,
        // which must not pass for an empty base.
        if (k == 0 && info.isFile() && info.size() == 0) {
            // Not a bare Tree(): the merge pairs note 0 of all three trees as the root, so even an
            // empty one must hold it.
            trees[k] = Tree::empty();
            continue;
        }
        if (const Outcome read = readTree(path, trees[k]); !read) {
            run.exitCode = Unreadable;
            run.output = program +
                         QCoreApplication::translate(
                             "merge", "cannot merge %1 note by note: %2 (%3) does not read as a "
                                      "tree: %4\nNothing was written; git leaves %1 in conflict.\n")
                             .arg(name, roles[k], path, read.reason);
            return run;
        }
    }
    Result result = mergeTrees(trees[0], trees[1], trees[2], now);
    // The result holds its own notes, so the three inputs can be released before the writing
    // starts.
    for (Tree& tree : trees)
        tree = Tree();
    // The result goes to OURS, where git looks for a merge driver's output. Only the tree is moved
    // out; the summary is still needed for the report.
    const Written written = writeTree(std::move(result.tree), arguments[1]);
    if (!written.ok) {
        run.exitCode = NotWritten;
        run.output =
            program + QCoreApplication::translate(
                          "merge", "cannot write the merged %1: %2\ngit leaves %1 in conflict.\n")
                          .arg(name, written.reason);
        return run;
    }
    // The exit code stays Merged even when conflict copies were made, so git counts the file as
    // resolved and the report is what tells of them.
    run.output = report(name, result.summary, written.droppedLinks);
    return run;
}

} // namespace merge
