/*
 * Tests searching and sorting a tree of notes in which one note can stand in several places, each
 * place being an item of its own. Two searchers, the model's engine and the tree's own search,
 * leave marks in the same items, and the proxy filters its rows by those marks. Some tests compare
 * the titles the proxy shows with fixed lists. Others compare the marks and match counts with a
 * plain, slower reading of the search text, after every keystroke or change. The last two sort the
 * rows below one item and compare the outline of the tree. Each row of test data gets a new tree,
 * model and proxy.
 */
#include "proxymodel.h"
#include "searchreference.h"
#include "taskmodel.h"
#include "testsupport.h"
#include "treebuilder.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSet>

#include <memory>

namespace
{

// Walks depth first, each title followed by those below it, and flattens the result. A note shown
// in two places gives its title twice.
QStringList shownTitles(const QAbstractItemModel& model, const QModelIndex& parent = {})
{
    QStringList titles;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        titles << index.data().toString();
        titles += shownTitles(model, index);
    }
    return titles;
}

// The notes below the item that match the search text, each once however many places it has,
// limited to the branch of within when it is given.
void collectMatches(const Task* item, const QString& search, QSet<const TaskData*>& notes,
                    const Task* within = nullptr)
{
    for (const Task* child : item->children) {
        if (referenceWithin(child, within) && referenceMatches(child->data, search))
            notes.insert(child->data);
        // Goes on below items that do not match or lie outside the branch as well, since a match
        // can stand further down.
        collectMatches(child, search, notes, within);
    }
}

// A tree of notes made of a few words in several cases, with ё and е, hyphens, "#" and quotes,
// some of them in more than one place.
void addRandomTree(Task* root, quint32 seed)
{
    const QStringList words{"may",  "May", "report",  "REPORT", "draft", "ёлка",     "Ёлка",
                            "елка", "a-b", "x-draft", "#tag",   "\"q\"", "mayreport"};
    QRandomGenerator random(seed);
    // Joins 0 to most words, each pair by one separator drawn from the string. The bound of the
    // draw is exclusive, hence most + 1.
    auto some = [&](int most, const QString& separators) {
        QString text;
        const int count = random.bounded(most + 1);
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                text += separators.at(random.bounded(int(separators.size())));
            text += words.at(random.bounded(int(words.size())));
        }
        return text;
    };
    QList<Task*> items{root};
    for (int i = 0; i < 80; ++i) {
        // Drawn from the root and all items made so far, so the tree gets both deep and wide
        // places.
        Task* parent = items.at(random.bounded(int(items.size())));
        const QString title = some(3, " ");
        // The draw can give no words at all; such a note is titled "note", which is not in the
        // word list. Texts may stay empty, and their line breaks let words stand on different
        // lines.
        TaskData* note = addNote(parent, title.isEmpty() ? "note" : title, some(8, " \n"));
        items << note->items.first();
    }
    // Up to 12 second places. The 1 + skips the root at index 0, so it is not linked below another
    // item, and a link that is refused gives null and is left out. Links join the list too, so
    // later ones can be put below them.
    for (int i = 0; i < 12; ++i)
        if (Task* link = items.at(random.bounded(int(items.size())))
                             ->addChild(items.at(1 + random.bounded(int(items.size()) - 1))->data,
                                        -1, unheard()))
            items << link;
}

} // namespace

class TestProxyModel : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Workspace> workspace;
    // A bare pointer owned by the test: the model is built on it, and cleanup deletes it once the
    // model is gone.
    Task* root = nullptr;
    std::unique_ptr<TaskModel> model;
    std::unique_ptr<ProxyModel> proxy;

    // Work (Report (Child, Shared AbC), Other [text ABC]), Home (Shared AbC, Secret); returns
    // the note Secret, which holds the given text.
    TaskData* addSearchTree(const QString& secretText)
    {
        // Parents are looked up by ID, so each note has to be added before those below it. The
        // result is 8 places holding 7 notes, numbers the expected lists and counts rely on.
        addNote(root, "Work");
        addNote(firstItem("Work"), "Report");
        addNote(firstItem("Report"), "Child");
        TaskData* shared = addNote(firstItem("Report"), "Shared AbC");
        addNote(firstItem("Work"), "Other", "holds ABC in its text");
        addNote(root, "Home");
        // A tree without this link would make most expected lists wrong, so the program stops.
        // QVERIFY cannot be used here, as it returns without a value.
        if (!firstItem("Home")->addChild(shared, -1, unheard()))
            qFatal("could not link Shared AbC below Home");
        return addNote(firstItem("Home"), "Secret", secretText);
    }

private slots:
    void init()
    {
        workspace = std::make_unique<Workspace>();
        root = new Task("root", 0, 0);
        model = std::make_unique<TaskModel>(root);
        proxy = std::make_unique<ProxyModel>();
        // Both calls must name the same model, the one the tests search through.
        proxy->taskModel = model.get();
        proxy->setSourceModel(model.get());
    }

    void cleanup()
    {
        // Taken down against the order of building: the proxy refers to the model and the model to
        // the tree, so each goes before what it points to.
        proxy.reset();
        model.reset();
        delete root;
        workspace.reset();
    }

    void searchMarksMatchesAndTheirPaths_data()
    {
        QTest::addColumn<bool>("engine");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("shown");
        // The notes that match, as the engine counts them: Shared AbC, in two places, once.
        QTest::addColumn<int>("matches");
        // The model's engine, as typing searches, and the tree's own search must agree.
        for (const bool engine : {true, false}) {
            const char* by = engine ? "engine" : "tree";
            // Shared AbC matches by title and Other by its text, which makes 2 notes. Work, Report
            // and Home do not match but are shown because they lead to a match.
            QTest::addRow("%s: title or text, any case", by)
                << engine << "abc"
                << QStringList{"Work", "Report", "Shared AbC", "Other", "Home", "Shared AbC"} << 2;
            QTest::addRow("%s: titles only with #", by)
                << engine << "#abc"
                << QStringList{"Work", "Report", "Shared AbC", "Home", "Shared AbC"} << 1;
            QTest::addRow("%s: # alone matches every title", by)
                << engine << "#" << QStringList{"Work",  "Report", "Child",      "Shared AbC",
                                                "Other", "Home",   "Shared AbC", "Secret"}
                << 7;
            QTest::addRow("%s: children stay only when they match", by)
                << engine << "child" << QStringList{"Work", "Report", "Child"} << 1;
            QTest::addRow("%s: sealed text is not searched", by)
                << engine << "plain words" << QStringList{} << 0;
            QTest::addRow("%s: sealed note by title", by)
                << engine << "SECRET" << QStringList{"Home", "Secret"} << 1;
            // Both words must be found, in either order and whatever the blanks between them:
            // Other has "ABC" and "text" in its text, while Shared AbC lacks "text".
            QTest::addRow("%s: words in any order, title and text", by)
                << engine << "text  abc" << QStringList{"Work", "Other"} << 1;
            QTest::addRow("%s: a phrase as written", by)
                << engine << "\"in its\"" << QStringList{"Work", "Other"} << 1;
            QTest::addRow("%s: a phrase in another order", by)
                << engine << "\"its in\"" << QStringList{} << 0;
            // Other matches "abc" but its text holds "ABC in", so it drops out and Shared AbC is
            // left.
            QTest::addRow("%s: an excluded phrase", by)
                << engine << "abc -\"ABC in\""
                << QStringList{"Work", "Report", "Shared AbC", "Home", "Shared AbC"} << 1;
            // The # binds to its own word: "o" must be in the title, "abc" may be in title or
            // text. Work, Report and Home have the "o" but no "abc"; Shared AbC has no "o".
            QTest::addRow("%s: # on one word only", by)
                << engine << "#o abc" << QStringList{"Work", "Other"} << 1;
            QTest::addRow("%s: only a minus", by)
                << engine << "-" << QStringList{"Work",  "Report", "Child",      "Shared AbC",
                                                "Other", "Home",   "Shared AbC", "Secret"}
                << 7;
        }
    }

    // The search tree with Secret sealed.
    void searchMarksMatchesAndTheirPaths()
    {
        QFETCH(bool, engine);
        QFETCH(QString, search);
        QFETCH(QStringList, shown);
        QFETCH(int, matches);
        TaskData* secret = addSearchTree("U2JqhELjEVXngLV=");
        secret->setFlag(TaskData::PassFlag, true);

        // Made before the search, so that it also watches the rows go and come back in the steps
        // below. A broken index or signal ends the test at once.
        QAbstractItemModelTester tester(proxy.get(),
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        if (engine)
            model->searchEngine().search(root, search);
        else
            root->search(search);
        // The search changes marks in the tree; this makes the proxy filter its rows again by
        // them.
        proxy->invalidate();
        QCOMPARE(shownTitles(*proxy), shown);
        // The tree's own search does not go through the engine, so there is a count to compare
        // only when the engine searched.
        if (engine)
            QCOMPARE(model->searchEngine().matchCount(), matches);

        // Items made while a search is active show once the search is cleared.
        model->insertNewSubTask(QModelIndex(), true);
        QVERIFY(engine ? model->searchEngine().clearSearch(root) : root->clearSearch());
        proxy->invalidate();
        // The 8 places of the search tree and the one item just inserted.
        QCOMPARE(shownTitles(*proxy).size(), 9);
    }

    void typingKeepsMarksAsAFreshSearch_data()
    {
        // Each step types a text (empty: clears the field) or changes the tree in between:
        // "title:ID=TEXT", "text:ID=TEXT", "link:ID>PARENT" (a second place of a note). Between
        // keystrokes, "tree:TEXT" searches with the tree's own search and "other:TEXT" with a
        // second engine over the same tree; both leave marks that the model's engine did not.
        // "within:ITEM" limits the keystrokes after it to the item's branch (none: the tree).
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("narrowing to nothing and back")
            << QStringList{"r", "re", "rep", "repx", "rep", "r", ""};
        QTest::newRow("narrowing after clearing")
            << QStringList{"zz", "", "z", "zz", "", "a", "ab", "abc"};
        QTest::newRow("titles only, then titles and texts")
            << QStringList{"#", "#a", "#abc", "abc", "abcd", "#ab"};
        // The title changes between "chi" and "chip", so matches kept from "chi" are out of date:
        // Rich must no longer count as Child, and "ric" has to find it.
        QTest::newRow("a title changes while narrowing")
            << QStringList{"ch", "chi", "title:Child=Rich", "chip", "ric", "rich"};
        // Nothing matches "zq", then Secret gets a text with "zqx". Typing "zqx" looks like
        // narrowing an empty result, yet Secret must now be found.
        QTest::newRow("a hidden note's text changes")
            << QStringList{"zq", "text:Secret=zqx plain", "zqx", "", "zqx"};
        // Home is hidden under "chi" and then gets a second Child. At "chil" Home must appear as
        // the path to it, although no item there was marked before.
        QTest::newRow("a link below a hidden item")
            << QStringList{"chi", "link:Child>Home", "chil", "child", "", "chil"};
        QTest::newRow("a link below a shown item")
            << QStringList{"sh", "link:Other>Home", "sha", "", "other"};
        // The search for "other" leaves its own marks, so "chil" cannot build on the marks of
        // "chi" even though its text continues it.
        QTest::newRow("the tree's own search between keystrokes")
            << QStringList{"chi", "tree:other", "chil", "tree:", "child"};
        QTest::newRow("a second engine between keystrokes")
            << QStringList{"chi", "other:sh", "chil", "", "other:shared"};
        QTest::newRow("words added, reordered and taken away")
            << QStringList{"ab", "ab sh", "ab sha", "ab", "sh ab", "\"ab sh", "\"abc sh", "ab"};
        // A longer exclusion can bring notes back: "abc" finds Shared AbC and Other, "abc -s"
        // neither, as "holds" has an s too, and "abc -sh" finds Other again. More letters
        // therefore do not mean fewer matches.
        QTest::newRow("an exclusion typed letter by letter and taken back")
            << QStringList{"abc", "abc -", "abc -s", "abc -sh", "abc -sha", "abc -s", "abc"};
        QTest::newRow("a hidden note's text changes under an exclusion")
            << QStringList{"text -zq", "text:Other=holds ABC zq", "text -zqx", "text -zq"};
        // The same text is typed before and after the change. Home matches "#o -x" at first, but
        // as Homex it holds the excluded x and must go.
        QTest::newRow("a title changes under titles only")
            << QStringList{"#o -x", "title:Home=Homex", "#o -x", "#ot -x", "#o"};
        // "abc" is typed in Work, then unchanged in Home: results from one branch must not be
        // taken over for another. The last "abc" is back to the whole tree.
        QTest::newRow("the branch changes between keystrokes") << QStringList{
            "within:Work#0", "ab",      "abc", "within:Home#0", "abc", "abc -se", "within:Report#0",
            "abc",           "within:", "abc"};
        QTest::newRow("a link into the branch searched")
            << QStringList{"within:Home#0", "oth", "link:Other>Home", "othe", "other"};
    }

    // The search tree with Secret in plain text.
    void typingKeepsMarksAsAFreshSearch()
    {
        QFETCH(QStringList, steps);
        addSearchTree("plain");
        SearchEngine& typing = model->searchEngine();
        SearchEngine other;

        // The last text searched, by whichever searcher, and the branch set last both carry over
        // from step to step.
        QString search;
        const Task* within = nullptr;
        for (const QString& step : steps) {
            const qsizetype colon = step.indexOf(':');
            const QString change = colon < 0 ? QString() : step.left(colon);
            // Without a colon indexOf gives -1, so this is the whole step and change is empty.
            // "text:Secret=zqx plain" gives "text" and "Secret=zqx plain".
            const QString argument = step.mid(colon + 1);
            if (change == "title") {
                // The part before the first "=" is the ID, which must exist in the tree; all that
                // follows is the new title, further "=" included.
                itemsById.value(argument.section('=', 0, 0))->setName(argument.section('=', 1));
            } else if (change == "text") {
                itemsById.value(argument.section('=', 0, 0))->setText(argument.section('=', 1));
            } else if (change == "link") {
                QVERIFY(
                    firstItem(argument.section('>', 1))
                        ->addChild(itemsById.value(argument.section('>', 0, 0)), -1, unheard()));
            } else if (change == "within") {
                // The ID is what stands before the "#"; the item taken is the first place of that
                // note. No step removes items, so the pointer stays good through the later ones.
                within = argument.isEmpty() ? nullptr : firstItem(argument.section('#', 0, 0));
                // Nothing has been searched yet, so the marks still belong to the previous search
                // and there is nothing new to compare.
                continue;
            } else if (change == "tree") {
                search = argument;
                if (search.isEmpty())
                    QVERIFY(root->clearSearch());
                else
                    root->search(search);
            } else if (change == "other") {
                search = argument;
                if (search.isEmpty())
                    QVERIFY(other.clearSearch(root));
                else
                    other.search(root, search);
            } else {
                search = step;
                if (search.isEmpty())
                    QVERIFY(typing.clearSearch(root));
                else
                    typing.search(root, search, within);
            }
            // A change shows in the marks at the next keystroke.
            if (change == "title" || change == "text" || change == "link")
                continue;
            // Only the model's engine searched within the branch.
            const Task* searched = change.isEmpty() && !search.isEmpty() ? within : nullptr;
            bool shown = false;
            // Comes back empty when the marks agree with the plain reading, otherwise it says what
            // is wrong. The branch counts for keystrokes with a text; the other two searchers and
            // a cleared field cover the whole tree.
            const QString wrong = referenceWronglyShown(root, search, shown, searched);
            QVERIFY2(wrong.isEmpty(), qPrintable("after " + step + ": " + wrong));
            // The count follows the narrowed searches as well.
            if (change.isEmpty()) {
                QSet<const TaskData*> notes;
                // An empty text would match every note in the plain reading, but a cleared engine
                // must count 0, so the set is left empty.
                if (!search.isEmpty())
                    collectMatches(root, search, notes, searched);
                // Equal counts alone could hide one note wrongly found in place of another, so
                // each expected note is looked up as well.
                QCOMPARE(typing.matchCount(), int(notes.size()));
                for (const TaskData* note : std::as_const(notes))
                    QVERIFY(typing.found(note));
            }
        }
    }

    void languageAgreesWithAPlainReading_data()
    {
        QTest::addColumn<QString>("search");
        // How many notes the plain reading finds: "some" (neither none nor all), "all".
        QTest::addColumn<QString>("found");
        QTest::newRow("one word, as ever") << "report"
                                           << "some";
        QTest::newRow("words in any order") << "report may"
                                            << "some";
        QTest::newRow("the same words the other way") << "may report"
                                                      << "some";
        QTest::newRow("a phrase as written") << "\"may report\""
                                             << "some";
        QTest::newRow("an exclusion") << "may report -draft"
                                      << "some";
        QTest::newRow("an excluded phrase") << "report -\"may report\""
                                            << "some";
        QTest::newRow("only exclusions") << "-may -report"
                                         << "some";
        QTest::newRow("# on one word") << "#may report"
                                       << "some";
        QTest::newRow("excluded from titles only") << "report -#draft"
                                                   << "some";
        QTest::newRow("mixed case") << "MaY rEpOrT"
                                    << "some";
        QTest::newRow("ё in capitals") << "ЁЛКА"
                                       << "some";
        // Were the two letters treated as one, each note found by the first word would be excluded
        // by the second and the row would find none.
        QTest::newRow("е is not ё") << "елка -ёлка"
                                    << "some";
        QTest::newRow("an unclosed quote") << "draft \"may rep"
                                           << "some";
        QTest::newRow("only a minus") << "-"
                                      << "all";
        QTest::newRow("a minus between words") << "may - report"
                                               << "some";
        QTest::newRow("empty words and blanks") << " \"\" may   \"\"  "
                                                << "some";
        QTest::newRow("an empty exclusion") << "-\"\" draft"
                                            << "some";
        QTest::newRow("a hyphen inside a word") << "a-b"
                                                << "some";
        QTest::newRow("a minus in quotes") << "\"-draft\""
                                           << "some";
        QTest::newRow("# alone") << "#"
                                 << "all";
        // Unquoted, the # would limit "tag" to titles; in quotes it is part of the phrase and must
        // be in the note itself, as in the word "#tag" of the random tree.
        QTest::newRow("# in quotes is a letter") << "\"#tag\""
                                                 << "some";
        QTest::newRow("a quote inside a word") << "may\"rep"
                                               << "some";
    }

    // Typed a letter at a time through the model's engine, each text narrowing from the last;
    // then the whole text by the tree's own search, and within each top-level branch, whose
    // notes also stand elsewhere. Each must mark and count what the plain reading does.
    void languageAgreesWithAPlainReading()
    {
        QFETCH(QString, search);
        QFETCH(QString, found);
        // The fixed seed gives the same tree in each run. The "some" and "all" of the rows hold
        // for this tree, so another seed, word list or number of notes may need them changed.
        addRandomTree(root, 20261218);
        SearchEngine& typing = model->searchEngine();

        // A failed check in here returns from the lambda, not from the test: the failure is
        // recorded and the searches go on.
        auto check = [&](const QString& typed, const Task* within, const QString& by) {
            bool shown = false;
            const QString wrong = referenceWronglyShown(root, typed, shown, within);
            QVERIFY2(wrong.isEmpty(), qPrintable(by + " \"" + typed + "\": " + wrong));
        };
        // Every beginning of the text is searched, so half-typed forms are covered too: "report
        // -\"may report\"" passes through a bare minus, an open quote and an unfinished phrase.
        for (int n = 1; n <= search.size(); ++n) {
            const QString typed = search.left(n);
            typing.search(root, typed);
            check(typed, nullptr, "typing");
            QSet<const TaskData*> notes;
            collectMatches(root, typed, notes);
            QCOMPARE(typing.matchCount(), int(notes.size()));
        }
        QSet<const TaskData*> all;
        // An empty text matches each note, so this set gives the number of notes that "all" has to
        // reach.
        collectMatches(root, QString(), all);
        const QString counted = typing.matchCount() == all.size() ? "all"
                                : typing.matchCount() > 0         ? "some"
                                                                  : "none";
        // Guards the row itself: a search that finds nothing in this tree would agree with the
        // plain reading without showing much.
        QCOMPARE(counted, found);

        // Runs over the marks left by typing, which it must replace and not add to.
        root->search(search);
        check(search, nullptr, "the tree's search of");
        // One engine for all branches, so it meets the same text again and again with just the
        // branch changed.
        SearchEngine branches;
        for (const Task* top : root->children) {
            branches.search(root, search, top);
            check(search, top, "within " + top->id());
            QSet<const TaskData*> notes;
            collectMatches(root, search, notes, top);
            QCOMPARE(branches.matchCount(), int(notes.size()));
        }
    }

    void sortOrdersOneLevelByCodeUnits()
    {
        for (const char* title : {"b", "B", "a", "A", "a"})
            addNote(root, title);
        addNote(firstItem("b"), "z");
        addNote(firstItem("b"), "y");
        QAbstractItemModelTester tester(model.get(),
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Row 2 holds the first of the two equal titles before sorting, and again after it, behind
        // "A" and "B".
        const Task* firstA = root->child(2);

        // An invalid index stands for the top level, so z and y below b must stay as they were
        // added. Capitals have the lower code units (A is 65, a is 97) and come first.
        sortByTitle(model.get(), QModelIndex());

        QCOMPARE(outline(root), QString("A\nB\na\na\nb\n  z\n  y\n"));
        QCOMPARE(root->child(2), firstA); // equal titles keep their order
    }

    // Only the rows under the one item move; the other place of its note keeps its order.
    void sortBelowOneCloneOnly()
    {
        addNote(root, "P");
        addNote(firstItem("P"), "b");
        addNote(firstItem("P"), "a");
        addNote(root, "Q");
        // Gives P's note a second place below Q, where b and a appear again as items of their own.
        QVERIFY(firstItem("Q")->addChild(itemsById.value("P"), -1, unheard()));
        QAbstractItemModelTester tester(model.get(),
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);

        // Row 0 at the top is the first place of P; the P below Q is not touched.
        sortByTitle(model.get(), model->index(0, 0));

        QCOMPARE(outline(root), QString("P\n  a\n  b\nQ\n  P\n    b\n    a\n"));
    }
};

QTEST_MAIN(TestProxyModel)
#include "tst_proxymodel.moc"
