/*
 * Runs the real main window against a throwaway copy of the welcome files and checks what it shows
 * and what it writes. A test fetches its language, sets up a Workspace and a ScriptedPrompt,
 * copies the files in and constructs MainWindow last, because the window must find the notes
 * already on disk. The prompt records what the program would have shown the user, so an empty list
 * means a quiet run. Helpers flatten the task tree in depth-first order, which lets tests find the
 * opening note and the protected one by position: first and last.
 */
#include "itemview.h"
#include "mainwindow.h"
#include "testsupport.h"
#include "timesums.h"
#include "translations.h"

#include <QAction>
#include <QDialog>
#include <QDirIterator>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>

// The welcome workspace that kestrelbook-start gives a new user, in each language: it must
// open, show every feature, name the menus as the window shows them, and leave the user's
// files as they are when only looked at.

namespace
{

// Paths are written relative to the language folder, so a picture in a subfolder lands in the same
// subfolder of the workspace and references to it still hold.
void copyWelcome(const Workspace& ws, const QString& language)
{
    const QDir source(KBK_WELCOME_DIR "/" + language);
    QDirIterator it(source.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        ws.write(source.relativeFilePath(path), Workspace::read(path));
    }
}

// Appends a child before descending into it, giving the order in which the tree reads from top to
// bottom. The item passed in is not added, so the root stays out of the list.
void collect(Task* item, QList<Task*>& items)
{
    for (Task* child : item->children) {
        items.append(child);
        collect(child, items);
    }
}

QList<Task*> allItems(MainWindow& window)
{
    QList<Task*> items;
    collect(window.rootTask(), items);
    return items;
}

// The first note tells the password of the protected one.
QString welcomePassword(MainWindow& window)
{
    // The capture runs to the next whitespace, so punctuation directly after the password in the
    // note would be taken as part of it. A text without the sentence gives an empty string.
    const QRegularExpression sentence("(?:password is|пароль —) (\\S+)");
    return sentence.match(window.rootTask()->children.at(0)->data->text).captured(1);
}

// Each language's welcome tree, opened in a window that speaks it.
void addLanguages()
{
    // The value serves both as a folder name under KBK_WELCOME_DIR and as a locale name. A further
    // language also needs its wording in welcomePassword and in the log check of
    // syncScriptDoesNothing.
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "en";
    QTest::newRow("Russian") << "ru";
}

void showLanguage(const QString& language)
{
    // A failing QVERIFY returns from this helper alone: the row is marked failed, but the calling
    // test carries on.
    QVERIFY(loadTranslations(QLocale(language)));
}

} // namespace

class TestWelcome : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each data row, failed ones included. Without it a row would leave its language
    // behind for the tests that never call showLanguage.
    void cleanup() { loadTranslations(QLocale::c()); }
    void opensWithEveryFeature_data() { addLanguages(); }
    void opensWithEveryFeature();
    void namesMenuEntriesAsTheWindowShowsThem_data() { addLanguages(); }
    void namesMenuEntriesAsTheWindowShowsThem();
    void secretOpensWithTheGivenPassword_data() { addLanguages(); }
    void secretOpensWithTheGivenPassword();
    void lookingAtEveryNoteChangesNoFile_data() { addLanguages(); }
    void lookingAtEveryNoteChangesNoFile();
    void syncScriptDoesNothing_data() { addLanguages(); }
    void syncScriptDoesNothing();
    void helpShowsTheWelcomeNotes_data();
    void helpShowsTheWelcomeNotes();
};

void TestWelcome::opensWithEveryFeature()
{
    QFETCH(QString, language);
    showLanguage(language);
    Workspace ws;
    // Must exist before the window, so that a message during start-up is recorded too.
    ScriptedPrompt prompt;
    copyWelcome(ws, language);
    MainWindow window;
    QVERIFY2(prompt.shown.isEmpty(), qPrintable(prompt.lines().join('\n')));
    QCOMPARE(window.windowTitle(), QString("Kestrelbook - notes.xml"));
    QVERIFY(window.tree()->currentTask());
    QCOMPARE(window.tree()->currentTask(), window.rootTask()->children.at(0));
    QCOMPARE(window.timer(0)->interval(), 10000);
    QCOMPARE(window.timer(1)->interval(), 60000);
    QVERIFY(!window.timer(2)->isActive());

    const QList<Task*> items = allItems(window);
    auto count = [&](auto test) { return std::count_if(items.cbegin(), items.cend(), test); };
    auto flagged = [](int flags) {
        // Asks for all the bits of the mask, not just one of them: with mask 6, an item with flags
        // 2 gives 2 & 6 = 2 and is left out, while flags 7 gives 6 and counts.
        return [flags](const Task* item) { return (item->data->flags & flags) == flags; };
    };
    QVERIFY(count(flagged(TaskData::TaskFlag)) >= 3);
    QCOMPARE(count(flagged(TaskData::TaskFlag | TaskData::DoneFlag)), 1);
    QVERIFY(count([](const Task* item) { return item->data->time > 0; }) >= 2);
    // One note standing in two places counts twice, once for each item that shares its data, hence
    // 2 for a single clone.
    QCOMPARE(count([](const Task* item) { return item->data->items.size() == 2; }), 2);
    QVERIFY(count([](const Task* item) { return lastPeriod(item->data->text) > 0; }) >= 1);
    // The leading newline means the marker has to open a line after the first.
    QVERIFY(count([](const Task* item) { return item->data->text.contains("\n[="); }) >= 1);
    QVERIFY(count(flagged(TaskData::PassFlag)) >= 1);
    QVERIFY(count([](const Task* item) { return item->data->view == "html"; }) >= 1);

    // The Markdown note's picture is where the image reference points.
    QList<Task*> markdown;
    std::copy_if(items.cbegin(), items.cend(), std::back_inserter(markdown),
                 [](const Task* item) { return item->data->view == "md"; });
    // Also guards markdown[0] below: on a mismatch the test returns here.
    QCOMPARE(markdown.size(), 1);
    const QRegularExpression image("!\\[image\\]\\(([^)]+)\\)");
    // A reference such as ![image](Trip/img0.png) yields Trip/img0.png, which is looked up under
    // img/ in the workspace.
    const QString target = image.match(markdown[0]->data->text).captured(1);
    QVERIFY(!target.isEmpty());
    QVERIFY(!QImage(ws.path("img/" + target)).isNull());
}

void TestWelcome::namesMenuEntriesAsTheWindowShowsThem()
{
    QFETCH(QString, language);
    showLanguage(language);
    Workspace ws;
    ScriptedPrompt prompt;
    copyWelcome(ws, language);
    MainWindow window;
    QHash<QString, QStringList> entries;
    // The search is recursive, so submenus are listed too, under their own titles.
    for (const QMenu* menu : window.menuBar()->findChildren<QMenu*>()) {
        // The ampersands marking keyboard shortcuts are dropped on both sides, since a note writes
        // "File" where the title may be "&File".
        for (const QAction* entry : menu->actions())
            entries[QString(menu->title()).remove('&')] << QString(entry->text()).remove('&');
    }
    // "Menu > Entry" wherever a note names one.
    const QRegularExpression path("(\\w+) > ", QRegularExpression::UseUnicodePropertiesOption);
    int named = 0;
    for (const Task* item : allItems(window)) {
        const QString& text = item->data->text;
        // The count goes up in the loop header, once per mention found, and feeds the minimum
        // checked at the end.
        for (auto it = path.globalMatch(text); it.hasNext(); ++named) {
            const QRegularExpressionMatch match = it.next();
            // An entry may hold several words and the sentence goes on after it, so the text is
            // compared by prefix instead of being cut at a word end.
            const QString rest = text.mid(match.capturedEnd());
            // An unknown menu gives an empty list, for which any_of is false, so a misnamed menu
            // fails like a misnamed entry.
            const QStringList menu = entries.value(match.captured(1));
            QVERIFY2(std::any_of(menu.cbegin(), menu.cend(),
                                 [&](const QString& entry) {
                                     // Separators have empty text, and every string starts with an
                                     // empty one; without the first test a menu with a separator
                                     // would accept any entry.
                                     return !entry.isEmpty() && rest.startsWith(entry);
                                 }),
                     qPrintable(match.captured(0) + rest.section('\n', 0, 0)));
        }
    }
    // Keeps the test from passing merely because the pattern found no mentions.
    QVERIFY(named >= 4);
}

void TestWelcome::secretOpensWithTheGivenPassword()
{
    QFETCH(QString, language);
    Workspace ws;
    ScriptedPrompt prompt;
    copyWelcome(ws, language);
    MainWindow window;
    ItemView* editor = window.editor();
    // Relies on the protected note being the last item of the tree; the flag check below confirms
    // it.
    const Task* secret = allItems(window).constLast();
    window.tree()->focus2(secret->id());
    QVERIFY(secret->data->hasFlag(TaskData::PassFlag));
    QVERIFY(!editor->textEdit->isEnabled());
    QVERIFY(editor->passwordEdit->isEnabled());
    const QString password = welcomePassword(window);
    QVERIFY(!password.isEmpty());
    QTest::keyClicks(editor->passwordEdit, password);
    QTest::keyClick(editor->passwordEdit, Qt::Key_Return);
    // Polls with a timeout, so the note need not be open by the time the key press returns.
    QTRY_VERIFY(editor->textEdit->isEnabled());
    QVERIFY(editor->textEdit->toPlainText().startsWith(secret->data->name + "\n"));
    QVERIFY(editor->textEdit->toPlainText().contains("notes.xml"));
}

void TestWelcome::lookingAtEveryNoteChangesNoFile()
{
    QFETCH(QString, language);
    Workspace ws;
    ScriptedPrompt prompt;
    copyWelcome(ws, language);
    const QByteArray database = Workspace::read(ws.path("notes.xml"));
    {
        // The inner scope destroys the window before the files are compared, so a write made on
        // closing is caught as well.
        MainWindow window;
        const QString first = window.tree()->currentTask()->id();
        for (Task* item : allItems(window)) {
            window.tree()->focus2(item->id());
            QCOMPARE(window.tree()->currentTask(), item);
        }
        window.tree()->focus2(allItems(window).constLast()->id());
        // The password is typed without Return and the note is then left, so an abandoned entry
        // must not alter the files either.
        QTest::keyClicks(window.editor()->passwordEdit, welcomePassword(window));
        window.tree()->focus2(first);
    }
    QVERIFY2(prompt.shown.isEmpty(), qPrintable(prompt.lines().join('\n')));
    QCOMPARE(Workspace::read(ws.path("notes.xml")), database);
    // The working copy must match byte for byte too, which shows up a change not yet carried into
    // notes.xml.
    QCOMPARE(Workspace::read(ws.path("temp.xml")), database);
}

void TestWelcome::syncScriptDoesNothing()
{
    QFETCH(QString, language);
    Workspace ws;
    ScriptedPrompt prompt;
    copyWelcome(ws, language);
    const QByteArray database = Workspace::read(ws.path("notes.xml"));
    MainWindow window;
    window.findChild<QAction*>("syncAction")->trigger();
    QVERIFY2(prompt.shown.isEmpty(), qPrintable(prompt.lines().join('\n')));
    // Checked without waiting: the sync has to be finished when trigger() returns.
    QVERIFY(window.windowTitle().endsWith(" [synced]"));
    const QString log = QString::fromUtf8(Workspace::read(ws.path("kbk.log")));
    // The message follows the language of the workspace's files; the window's own language is not
    // set in this test.
    QVERIFY2(log.contains(language == "ru" ? "Синхронизация для этой рабочей папки не настроена"
                                           : "No synchronisation is set up"),
             qPrintable(log));
    QCOMPARE(Workspace::read(ws.path("notes.xml")), database);
}

void TestWelcome::helpShowsTheWelcomeNotes_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("inWorkspace");
    QTest::newRow("English, in the workspace") << "en" << true;
    QTest::newRow("English, elsewhere") << "en" << false;
    QTest::newRow("Russian, in the workspace") << "ru" << true;
    QTest::newRow("Russian, elsewhere") << "ru" << false;
}

// Help > Show the welcome notes goes to them in a workspace made from them, and shows them
// read-only beside any other tree, in the language the window speaks.
void TestWelcome::helpShowsTheWelcomeNotes()
{
    QFETCH(QString, language);
    QFETCH(bool, inWorkspace);
    showLanguage(language);
    Workspace ws;
    ScriptedPrompt prompt;
    copyWelcome(ws, language);
    const QByteArray plans = "<task name=\"root\">\n"
                             "    <task name=\"Plans\" id=\"Plans\" flags=\"5\" text=\"Plans\"/>\n"
                             "</task>\n";
    // Replaces the copied tree with an unrelated one, leaving the other welcome files in place.
    if (!inWorkspace)
        ws.write("notes.xml", plans);
    MainWindow window;
    // Moves off the first note, so that finding it current afterwards proves the action went
    // there.
    window.tree()->focus2(allItems(window).constLast()->id());
    window.findChild<QAction*>("welcomeAction")->trigger();
    auto* viewer = window.findChild<QDialog*>("welcomeNotes");
    if (inWorkspace) {
        QVERIFY(!viewer);
        QCOMPARE(window.tree()->currentTask(), window.rootTask()->children.at(0));
        return;
    }
    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    QCOMPARE(window.rootTask()->children.size(), 1);

    // Every note of the welcome tree, each clone in each of its places.
    const QString welcome =
        QString::fromUtf8(Workspace::read(KBK_WELCOME_DIR "/" + language + "/notes.xml"));
    QStringList expected;
    // Takes the name of a task or the target of a link. A root holding task "A" and a link with
    // "A" gives root, A, A, and dropping the root leaves A twice, one for each place.
    const QRegularExpression element("<(task|link) [^>]*(?:name|with)=\"([^\"]*)\"");
    for (auto it = element.globalMatch(welcome); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        expected << match.captured(2);
    }
    expected.removeFirst(); // the root
    auto* tree = viewer->findChild<QTreeWidget*>("welcomeTree");
    auto* text = viewer->findChild<QTextBrowser*>("welcomeText");
    QVERIFY(text->isReadOnly());
    QStringList shown;
    bool sawPicture = false;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        shown << (*it)->text(0);
        // Selecting an item is what fills the text pane, so the checks below read the note just
        // selected.
        tree->setCurrentItem(*it);
        QVERIFY2(!text->toPlainText().trimmed().isEmpty(), qPrintable((*it)->text(0)));
        // A protected note's sealed text is no text to show.
        QVERIFY(!text->toPlainText().contains("$kb"));
        // Pictures are not part of the plain text; they sit in the document as fragments with an
        // image format, so each block is walked fragment by fragment.
        for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next()) {
            for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
                const QTextCharFormat format = fragment.fragment().charFormat();
                if (!format.isImageFormat())
                    continue;
                sawPicture = true;
                const QUrl picture(format.toImageFormat().name());
                const QVariant loaded =
                    text->document()->resource(QTextDocument::ImageResource, picture);
                // Decoded once laid out, the file's bytes before.
                QVERIFY2(!loaded.value<QPixmap>().isNull() ||
                             !QImage::fromData(loaded.toByteArray()).isNull(),
                         qPrintable(picture.toString()));
            }
        }
    }
    // Sorting leaves the order of the notes unchecked but keeps duplicates, so a clone missing
    // from one of its places still fails.
    std::sort(expected.begin(), expected.end());
    std::sort(shown.begin(), shown.end());
    QCOMPARE(shown, expected);
    QVERIFY(sawPicture);
    QVERIFY2(prompt.shown.isEmpty(), qPrintable(prompt.lines().join('\n')));
    QCOMPARE(Workspace::read(ws.path("notes.xml")), plans);
}

QTEST_MAIN(TestWelcome)
#include "tst_welcome.moc"
