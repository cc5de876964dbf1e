/*
 * Checks spelling from the dictionary up to the window: which words get underlined, when they are
 * checked again, how dictionaries load, and what the menus and the personal word list do. Spelling
 * holds the chosen dictionaries and judges single words; SpellHighlighter puts the underlines on
 * the paragraphs of a QTextEdit, and markedWords() reads them back from there. The usual order is
 * choose(), waitForLoad(), then checkAll() or a wait for isUpToDate(), because loading runs in the
 * background and no word counts as misspelt before it ends. The window tests share the word list
 * and the settings on disk, so what one leaves there can change the next.
 */
#include "itemview.h"
#include "spellhighlighter.h"
#include "spelling.h"
#include "spellingmenu.h"
#include "windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTextLayout>

namespace
{

// en_US and ru_RU, as the install script puts them; the tests that need them skip without.
QList<Dictionary> systemDictionaries()
{
    // Both or none: with only one of the two installed the list comes back empty, so a test never
    // runs with half of what it expects.
    QList<Dictionary> found;
    for (const Dictionary& dictionary : spelling::findDictionaries()) {
        if (dictionary.name == "en_US" || dictionary.name == "ru_RU")
            found << dictionary;
    }
    return found.size() == 2 ? found : QList<Dictionary>();
}

// QSKIP returns from the function it stands in, so this belongs directly in a test function, ahead
// of anything that uses the dictionaries. In a helper it would leave only the helper.
#define NEED_DICTIONARIES()                                                                        \
    if (systemDictionaries().isEmpty())                                                            \
    QSKIP("needs the en_US and ru_RU dictionaries (hunspell-en-us, hunspell-ru)")

// Two minutes, in milliseconds: the limit handed to every waitForLoad() here.
const int loadWaitMs = 120000;

// The words underlined with the spelling mark, in text order.
QStringList markedWords(const QTextDocument* text)
{
    // The marks are read from the layout's extra formats, not from the characters' own, which
    // belong to the document. A range starts at its paragraph, not at the text: in "Hello wrold"
    // the mark has start 6 and length 5. A word marked twice is listed twice.
    QStringList words;
    for (QTextBlock block = text->begin(); block.isValid(); block = block.next()) {
        for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
            if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                words << block.text().mid(range.start, range.length);
        }
    }
    return words;
}

// A cursor in the middle of the first occurrence of the word.
QPoint pointOf(QTextEdit* edit, const QString& word)
{
    // The text has to hold the word. In "Mixed\nHello wrold, …" the word starts at 12, and 12 + 5
    // / 2 puts the cursor at 14, well inside it. A position in the plain text serves as one in the
    // document because a line break counts as one character in both.
    const int at = edit->toPlainText().indexOf(word);
    QTextCursor cursor(edit->document());
    cursor.setPosition(at + int(word.size()) / 2);
    return edit->cursorRect(cursor).center();
}

// Opens the text's context menu on the word, as a right click does.
QMenu* contextMenuOn(QTextEdit* edit, const QString& word)
{
    // The event carries the point twice, relative to the viewport and on the screen. sendEvent()
    // delivers it before it returns, so the menu is already the active popup in the last line; the
    // result is null if nothing opened or the popup is no QMenu. Close one menu before asking for
    // the next.
    const QPoint point = pointOf(edit, word);
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, edit->viewport()->mapToGlobal(point));
    QApplication::sendEvent(edit->viewport(), &event);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

QStringList entryTexts(const QMenu* menu, const QString& objectName)
{
    // Entries are told apart by object name, since several suggestions share one name and differ
    // only in their text.
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (action->objectName() == objectName)
            texts << action->text();
    }
    return texts;
}

QAction* entry(const QMenu* menu, const QString& objectName, const QString& text = {})
{
    // An empty text matches whatever the entry says, so the first action with the object name is
    // taken. Null means that the menu has no such entry.
    for (QAction* action : menu->actions()) {
        if (action->objectName() == objectName && (text.isEmpty() || action->text() == text))
            return action;
    }
    return nullptr;
}

QString wordListHolding(const QTemporaryDir& folder, const QByteArray& words)
{
    // The file is closed, and so written out, when it goes out of scope, before the caller's
    // Spelling gets the path.
    QFile file(folder.filePath("words.txt"));
    if (file.open(QIODevice::WriteOnly))
        file.write(words);
    return file.fileName();
}

// An editor with the spelling of en_US and ru_RU and a personal list that holds "zorblat".
struct Checked {
    // The order of these members matters: the folder must exist before the word list is written
    // into it, and the spelling before the highlighter gets its address. They are destroyed the
    // other way round, the editor before the spelling and the folder last.
    QTemporaryDir folder;
    Spelling spelling{systemDictionaries(), wordListHolding(folder, "zorblat\n")};
    QTextEdit edit;
    SpellHighlighter* highlighter = nullptr;

    Checked()
    {
        // The highlighter is made only after the load, so a test begins with dictionaries that can
        // already judge words.
        spelling.choose({"en_US", "ru_RU"});
        spelling.waitForLoad(loadWaitMs);
        highlighter = new SpellHighlighter(&edit, &spelling);
    }

    QStringList marked()
    {
        // Checks the whole text at once instead of waiting for the event loop. Where the timing
        // itself is tested, markedWords() is called alone.
        highlighter->checkAll();
        return markedWords(edit.document());
    }
};

// The line break in the text is written as &#10; because an XML reader turns a plain line break
// within an attribute into a space. The note Mixed has one English, one Russian and one more
// English mistake, in that order.
const QByteArray database = "<task name=\"root\">\n"
                            "    <task name=\"Mixed\" id=\"Mixed\" flags=\"5\" "
                            "text=\"Mixed&#10;Hello wrold, это превет and thne more\"/>\n"
                            "    <task name=\"Rendered\" view=\"md\" id=\"Rendered\" flags=\"25\" "
                            "text=\"Rendered wrold\"/>\n"
                            "    <task name=\"Other\" id=\"Other\" flags=\"5\" text=\"Other\"/>\n"
                            "</task>\n";

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data only
// supplies the rows for the test of the same name, which then runs once for each row.
class TestSpelling : public QObject
{
    Q_OBJECT
private slots:
    void marks_data();
    void marks();
    void typingChecksTheChangedParagraph();
    void longTextIsCheckedInSteps();
    void disabledOrReadOnlyEditorIsNotMarked();
    void dictionaryInItsOwnCharacterSet();
    void loadsInTheBackground();
    void personalWordList();
    void defaultChoice_data();
    void defaultChoice();
    void marksNeverChangeTheNote();
    void contextMenuCorrectsAddsAndIgnores();
    void spellingMenuChoosesAndKeeps();
    void withoutDictionariesTheMenuSaysWhy();
    void cleanup();
};

// Qt Test calls this after each test function and each row, also after a failed one. A check that
// fails while a context menu is open returns at once, and the popup left behind would be taken for
// the next test's menu.
void TestSpelling::cleanup()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

void TestSpelling::marks_data()
{
    // The view is "md" or "html" for rendered text, "mono" for plain text in a monospace font, and
    // empty for ordinary plain text. Rows that expect nothing mostly hold wrong words on purpose,
    // so a rule that stops working shows up as a mark.
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("English") << ""
                             << "The quick brown fox jumps ovr the lazy dog." << QStringList{"ovr"};
    QTest::newRow("Russian") << ""
                             << "Съешь же этих мягких французских булок, да выпей чаю."
                             << QStringList{};
    QTest::newRow("Russian misspelt") << ""
                                      << "Превет, как дила?" << QStringList{"Превет", "дила"};
    QTest::newRow("mixed") << ""
                           << "Мы пишем notes and ideas, иногда с ашибками in Englsh."
                           << QStringList{"ашибками", "Englsh"};
    QTest::newRow("a word with ё") << ""
                                   << "Ёлка, ещё ёжик и щёлк." << QStringList{};
    // The straight and the typographic apostrophe are both part of a word. The wrong one is
    // reported whole, as "wo'nt", not as "wo" and "nt".
    QTest::newRow("apostrophes") << ""
                                 << "don't, don’t and wo'nt" << QStringList{"wo'nt"};
    QTest::newRow("web addresses")
        << ""
        << "See https://exampel.com/wrold?q=fooo, www.exampel.org and ftp://hots/dir."
        << QStringList{};
    QTest::newRow("e-mail addresses")
        << ""
        << "Write to jonh.smiht@exampel.com or ivan@почтаа.рф" << QStringList{};
    // Absolute, home, Windows and relative paths. The Windows one has a space in it, and what
    // follows the space, "Files\Kestrl", still has to count as path.
    QTest::newRow("paths") << ""
                           << "Open /usr/shar/hunspel, ~/notse/todo.txt, C:\\Progam Files\\Kestrl "
                              "and ./scrpits/run.sh"
                           << QStringList{};
    // A digit anywhere takes the word out of checking. The plain "wrold" at the end shows that the
    // rest of the line is still checked.
    QTest::newRow("words with digits") << ""
                                       << "The 2nd abc123 mp3 x86_64 wrold" << QStringList{"wrold"};
    // A capital letter inside a word marks it as a name from code, as in parseXml and iPhone.
    QTest::newRow("identifiers") << ""
                                 << "Call parseXml on the iPhone" << QStringList{};
    QTest::newRow("time marks")
        << ""
        << "[start=2026.03.07 09:05:00 сб]  [stop =2026.03.07 10:35:30 сб]  ~1:30:30\n"
           "[time =2026.03.08 11:00:00 вс]  ~1:30:30"
        << QStringList{};
    QTest::newRow("amounts")
        << ""
        << "Молоко [12] хлеб [-2,5] сыр [1 000$] [3₽]\n[=1009.500]" << QStringList{};
    // A span opened by two backticks is closed only by two, so the single ones around "nestd" do
    // not end it and "thng" is still code. Only the last "wrold" is text.
    QTest::newRow("code spans") << ""
                                << "Run `wrold --hepl` then ``a `nestd` thng`` and wrold"
                                << QStringList{"wrold"};
    QTest::newRow("a lone backtick is text") << ""
                                             << "a `wrold" << QStringList{"wrold"};
    QTest::newRow("fenced code") << ""
                                 << "Before\n```sh\nwrold --hepl\n```\nAfter wrold"
                                 << QStringList{"wrold"};
    // The backticks in the middle do not close a fence of tildes, so "mroe" is still code. The
    // second row of tildes closes it, and "thne" is text again.
    QTest::newRow("a fence closes only with its own mark")
        << ""
        << "~~~\nwrold\n```\nmroe\n~~~\nthne" << QStringList{"thne"};
    // The personal list holds only "zorblat"; the form with a capital is accepted through it.
    QTest::newRow("personal word") << ""
                                   << "Zorblat and zorblat are mine" << QStringList{};
    // Outside a rendered view a monospace font says nothing about code, so the wrong word is still
    // marked.
    QTest::newRow("monospace plain text") << "mono"
                                          << "A wrold in `code`" << QStringList{"wrold"};
    // Rendering removes the backticks and fences, so code has to be recognised by its format here.
    // Only the first "wrold" and the "thne" after the block remain.
    QTest::newRow("rendered Markdown code")
        << "md"
        << "Some wrold and `wrold` here\n\n```\nwrold\n```\n\nthne" << QStringList{"wrold", "thne"};
    QTest::newRow("rendered HTML code")
        << "html"
        << "<p>Some wrold <code>wrold</code></p><pre>wrold</pre>" << QStringList{"wrold"};
}

void TestSpelling::marks()
{
    NEED_DICTIONARIES();
    QFETCH(QString, view);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    Checked checked;
    // Set before the text is put in, so that the text is judged by the right rules from its first
    // check.
    checked.highlighter->setRendered(view == "md" || view == "html");
    if (view == "mono") {
        // As the editor shows a monospace note: the whole text in a monospace font.
        QTextCharFormat mono;
        mono.setFontFamilies({"monospace"});
        mono.setFontStyleHint(QFont::Monospace);
        // This must come before setPlainText(), which inserts the text in the current format.
        // QTextEdit keeps that format only while the cursor is at the start of the document, as it
        // is in this empty one.
        checked.edit.setCurrentCharFormat(mono);
    }
    if (view == "md")
        checked.edit.setMarkdown(text);
    else if (view == "html")
        checked.edit.setHtml(text);
    else
        checked.edit.setPlainText(text);
    QCOMPARE(checked.marked(), expected);
}

void TestSpelling::typingChecksTheChangedParagraph()
{
    NEED_DICTIONARIES();
    Checked checked;
    checked.edit.setPlainText("First wrold\nSecond line\nThird thne");
    QCOMPARE(checked.marked(), (QStringList{"wrold", "thne"}));

    // The cursor goes to the end of the middle line, so there is a marked line above and one below
    // that have to keep their marks.
    QTextCursor cursor(checked.edit.document()->findBlockByNumber(1));
    cursor.movePosition(QTextCursor::EndOfBlock);
    checked.edit.setTextCursor(cursor);
    QTest::keyClicks(&checked.edit, " mroe");
    // Checked at the keystroke, with nothing left for later.
    QVERIFY(checked.highlighter->isUpToDate());
    QCOMPARE(markedWords(checked.edit.document()), (QStringList{"wrold", "mroe", "thne"}));
    // The shortened word is judged anew: the mark now covers "mro", with no rest of the old range.
    QTest::keyClick(&checked.edit, Qt::Key_Backspace);
    QCOMPARE(markedWords(checked.edit.document()), (QStringList{"wrold", "mro", "thne"}));
    // Mends the word from the inside: "mroe" again, the cursor before the "e", two letters deleted
    // to leave "me", then "or" typed between them for "more".
    QTest::keyClicks(&checked.edit, "e");
    QTest::keyClick(&checked.edit, Qt::Key_Left);
    QTest::keyClick(&checked.edit, Qt::Key_Backspace);
    QTest::keyClick(&checked.edit, Qt::Key_Backspace);
    QTest::keyClicks(&checked.edit, "or");
    QCOMPARE(checked.edit.document()->findBlockByNumber(1).text(), QString("Second line more"));
    QCOMPARE(markedWords(checked.edit.document()), (QStringList{"wrold", "thne"}));

    // A fence typed above makes the lines below it code; taken away, they are text again.
    checked.edit.moveCursor(QTextCursor::Start);
    QTest::keyClicks(&checked.edit, "```");
    QTest::keyClick(&checked.edit, Qt::Key_Return);
    QCOMPARE(checked.marked(), QStringList());
    // Two steps are enough for the four keys, since letters typed in a row are merged into one
    // undo step and the line break is another.
    checked.edit.undo();
    checked.edit.undo();
    QCOMPARE(checked.edit.toPlainText(), QString("First wrold\nSecond line more\nThird thne"));
    QCOMPARE(checked.marked(), (QStringList{"wrold", "thne"}));
}

void TestSpelling::longTextIsCheckedInSteps()
{
    NEED_DICTIONARIES();
    Checked checked;
    QString text;
    // Two wrong words a line, one for each dictionary, which gives the 4000 marks expected below.
    for (int i = 0; i < 2000; ++i)
        text += QString("Line %1 holds a wrold and a превет\n").arg(i);
    checked.edit.setPlainText(text);
    // Loading a long text checks nothing yet: the steps do, from the event loop.
    QVERIFY(!checked.highlighter->isUpToDate());
    QCOMPARE(markedWords(checked.edit.document()), QStringList());
    QTRY_VERIFY_WITH_TIMEOUT(checked.highlighter->isUpToDate(), 60000);
    QCOMPARE(markedWords(checked.edit.document()).size(), 4000);
    // setPlainText() empties the undo history, so an undo step found here could only have come
    // from the marking.
    QVERIFY(!checked.edit.document()->isUndoAvailable());
}

void TestSpelling::disabledOrReadOnlyEditorIsNotMarked()
{
    NEED_DICTIONARIES();
    Checked checked;
    checked.edit.setPlainText("A wrold here");
    QCOMPARE(checked.marked(), QStringList{"wrold"});
    // A closed protected note disables the editor; a rendered note makes it read-only.
    checked.edit.setEnabled(false);
    QCOMPARE(checked.marked(), QStringList());
    // New text in a disabled editor must not be marked either; it gets its mark once the editor is
    // enabled again.
    checked.edit.setPlainText("Another wrold");
    QCOMPARE(checked.marked(), QStringList());
    checked.edit.setEnabled(true);
    QCOMPARE(checked.marked(), QStringList{"wrold"});
    checked.edit.setReadOnly(true);
    QCOMPARE(checked.marked(), QStringList());
    checked.edit.setReadOnly(false);
    QCOMPARE(checked.marked(), QStringList{"wrold"});
    // Turned off, it marks nothing either.
    checked.spelling.setEnabled(false);
    QCOMPARE(checked.marked(), QStringList());
}

void TestSpelling::dictionaryInItsOwnCharacterSet()
{
    // A small Russian dictionary in KOI8-R, as older ones are.
    QTemporaryDir folder;
    QFile aff(folder.filePath("ru_TEST.aff"));
    QVERIFY(aff.open(QIODevice::WriteOnly));
    // The bytes go out as they stand, and the SET line tells how to read them. Take care when
    // editing: a \x escape swallows every hex digit after it, so a letter from a to f put right
    // behind one would change the byte.
    aff.write("SET KOI8-R\nTRY \xc9\xc5\xc1\xcf\xa3\xd4\xd2\xd7\xce\xcc\xd3\xcd\xc4\xd0\xcb\xd6\n");
    aff.close();
    QFile dic(folder.filePath("ru_TEST.dic"));
    QVERIFY(dic.open(QIODevice::WriteOnly));
    // The first line of a .dic file is the number of words that follow.
    dic.write("3\n\xd0\xd2\xc9\xd7\xc5\xd4\n\xcd\xc9\xd2\n\xa3\xd6\n");
    dic.close();

    // Only the given folder is searched, so this test needs no installed dictionaries. The .aff
    // and .dic files of one base name make one dictionary, named after it.
    const QList<Dictionary> installed = spelling::findDictionaries({folder.path()});
    QCOMPARE(installed.size(), 1);
    QCOMPARE(installed[0].name, QString("ru_TEST"));
    Spelling spelling(installed, folder.filePath("words.txt"));
    spelling.choose({"ru_TEST"});
    QVERIFY(spelling.waitForLoad(loadWaitMs));
    QVERIFY(spelling.isChecking());
    QVERIFY(!spelling.isMisspelt("привет"));
    QVERIFY(!spelling.isMisspelt("ёж"));
    QVERIFY(spelling.isMisspelt("превет"));
    // Letters the dictionary's set cannot hold make no word of it.
    QVERIFY(spelling.isMisspelt("hello"));
    QVERIFY(spelling.suggestions("превет").contains("привет"));
}

void TestSpelling::loadsInTheBackground()
{
    NEED_DICTIONARIES();
    // A copy under another name is loaded anew, whatever this process loaded before.
    QTemporaryDir folder;
    const Dictionary english = systemDictionaries().value(0);
    QVERIFY(QFile::copy(english.affPath, folder.filePath("en_COPY.aff")));
    QVERIFY(QFile::copy(english.dicPath, folder.filePath("en_COPY.dic")));
    QVERIFY(QFile::copy(english.affPath, folder.filePath("xx_GONE.aff")));
    QVERIFY(QFile::copy(english.dicPath, folder.filePath("xx_GONE.dic")));
    const QList<Dictionary> installed = spelling::findDictionaries({folder.path()});
    // Removed only after the search, so the dictionary is listed and can be chosen, but fails when
    // it is loaded.
    QVERIFY(QFile::remove(folder.filePath("xx_GONE.dic")));

    Spelling spelling(installed, folder.filePath("words.txt"));
    QSignalSpy changed(&spelling, &Spelling::changed);
    spelling.choose({"en_COPY", "xx_GONE"});
    // No event loop has run since choose(), so the load is still seen as running. Until it ends no
    // word is misspelt, which keeps a text from filling with false marks.
    QVERIFY(spelling.isLoading());
    QCOMPARE(spelling.whyOff(), QString("The dictionaries are loading…"));
    QVERIFY(!spelling.isMisspelt("wrold"));
    QVERIFY(spelling.waitForLoad(loadWaitMs));
    // One signal for the whole choice, not one for each dictionary. The copy that did load is used
    // although the other failed.
    QCOMPARE(changed.size(), 1);
    QVERIFY(spelling.isChecking());
    QVERIFY(spelling.whyOff().isEmpty());
    QVERIFY(spelling.isMisspelt("wrold"));

    // Only the one that would not load: spelling is off and says why.
    spelling.choose({"xx_GONE"});
    QVERIFY(spelling.waitForLoad(loadWaitMs));
    QVERIFY(!spelling.isChecking());
    QCOMPARE(spelling.whyOff(),
             QString("Spelling is off: the dictionaries xx_GONE could not be loaded."));
}

void TestSpelling::personalWordList()
{
    NEED_DICTIONARIES();
    QTemporaryDir folder;
    // The config folder does not exist yet; adding the first word has to create it.
    const QString path = folder.filePath("config/words.txt");
    Spelling spelling(systemDictionaries(), path);
    spelling.choose({"en_US"});
    QVERIFY(spelling.waitForLoad(loadWaitMs));
    QVERIFY(spelling.isMisspelt("zorblat"));
    QVERIFY(spelling.addToPersonal("zorblat").ok);
    QVERIFY(!spelling.isMisspelt("zorblat"));
    QVERIFY(!spelling.isMisspelt("Zorblat"));
    QCOMPARE(Workspace::read(path), QByteArray("zorblat\n"));

    // Another copy of the program added a word meanwhile: both stay.
    QFile file(path);
    // Written behind the back of the open Spelling. The next addToPersonal() must therefore start
    // from what the file holds now, or this word would be lost.
    QVERIFY(file.open(QIODevice::Append));
    file.write("ёжикк\n");
    file.close();
    QVERIFY(spelling.addToPersonal("кестрел").ok);
    QCOMPARE(QString::fromUtf8(Workspace::read(path)), QString("zorblat\nёжикк\nкестрел\n"));
    // A second Spelling starts from the file alone and so proves that the word from outside is
    // read as well.
    Spelling later(systemDictionaries(), path);
    later.choose({"en_US"});
    QVERIFY(later.waitForLoad(loadWaitMs));
    QVERIFY(!later.isMisspelt("ёжикк"));

    // A list that cannot be written says so; the word is right until the program ends.
    FolderRefusingFiles refusing(folder.filePath("config"));
    if (!refusing.refuses())
        QSKIP("the folder takes files whatever its permissions");
    const Outcome added = spelling.addToPersonal("flimbo");
    QVERIFY(!added.ok);
    QVERIFY2(added.reason.contains("could not be kept"), qPrintable(added.text()));
    QVERIFY(!spelling.isMisspelt("flimbo"));
    // The failed write must leave the earlier list whole, without the new word and without being
    // cut short.
    QCOMPARE(QString::fromUtf8(Workspace::read(path)), QString("zorblat\nёжикк\nкестрел\n"));
}

void TestSpelling::defaultChoice_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("systemLocale");
    QTest::addColumn<QStringList>("expected");

    const QStringList many{"de_DE", "en_AU", "en_GB", "en_US", "ru_RU"};
    // Russian for the window and en_US beside it; the German dictionary is installed but not
    // chosen.
    QTest::newRow("Russian window") << many << "ru"
                                    << "ru_RU" << QStringList{"ru_RU", "en_US"};
    // An empty language stands for the source texts and gives the same choice as "ru", even under
    // the C locale.
    QTest::newRow("source texts") << many << ""
                                  << "C" << QStringList{"ru_RU", "en_US"};
    // With an English window the system locale picks the variant, if it is an English one that is
    // installed.
    QTest::newRow("English in Britain") << many << "en"
                                        << "en_GB" << QStringList{"en_GB"};
    // The locale is German, so it names no English variant and en_US is taken. German itself is
    // not added.
    QTest::newRow("English elsewhere") << many << "en"
                                       << "de_DE" << QStringList{"en_US"};
    // Without en_US or a matching locale another English will do. Russian stays out, as the window
    // is English.
    QTest::newRow("only another English") << QStringList{"en_AU", "ru_RU"} << "en"
                                          << "C" << QStringList{"en_AU"};
    QTest::newRow("no Russian installed") << QStringList{"en_US"} << "ru"
                                          << "ru_RU" << QStringList{"en_US"};
    QTest::newRow("none installed") << QStringList{} << "ru"
                                    << "ru_RU" << QStringList{};
}

void TestSpelling::defaultChoice()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, language);
    QFETCH(QString, systemLocale);
    QFETCH(QStringList, expected);
    QList<Dictionary> dictionaries;
    // The paths lead to no files: the choice is made from the names alone.
    for (const QString& name : installed)
        dictionaries.append({name, name + ".aff", name + ".dic"});
    QCOMPARE(spelling::defaultChoice(dictionaries, language, systemLocale), expected);
}

void TestSpelling::marksNeverChangeTheNote()
{
    NEED_DICTIONARIES();
    WindowWorkspace ws;
    ws.start(database);
    ItemView* editor = ws.window->editor();
    auto* spelling = ws.window->findChild<Spelling*>();
    QVERIFY(spelling->waitForLoad(loadWaitMs));
    ws.select("Mixed#0");
    QTextDocument* text = editor->textEdit->document();
    // The spies are set up after the note is selected, so the signals from loading its text are
    // not counted.
    QSignalSpy contents(text, &QTextDocument::contentsChanged);
    QSignalSpy undo(text, &QTextDocument::undoAvailable);
    QSignalSpy modified(text, &QTextDocument::modificationChanged);
    editor->spellHighlighter()->checkAll();
    QCOMPARE(markedWords(text), (QStringList{"wrold", "превет", "thne"}));
    // Checking again, as a new word of the user's does, changes nothing either.
    spelling->ignore("thne");
    // Ignoring a word has the text checked again from the event loop, so the marks are read only
    // once the highlighter is up to date.
    QTRY_VERIFY(editor->spellHighlighter()->isUpToDate());
    QCOMPARE(markedWords(text), (QStringList{"wrold", "превет"}));

    QCOMPARE(editor->textEdit->toPlainText(),
             QString("Mixed\nHello wrold, это превет and thne more"));
    QCOMPARE(contents.size(), 0);
    QCOMPARE(undo.size(), 0);
    QCOMPARE(modified.size(), 0);
    // The program's own records must agree with the document: the note is not flagged as changed,
    // and there is nothing to save.
    QVERIFY(!noteWithId("Mixed")->changed);
    QVERIFY(!ws.action("saveAction")->isEnabled());
    QVERIFY(settings.changed_id.isEmpty());
}

void TestSpelling::contextMenuCorrectsAddsAndIgnores()
{
    NEED_DICTIONARIES();
    WindowWorkspace ws;
    // A word left in the list by an earlier run would be accepted, and "превет" would then have no
    // mark to open the menu on.
    QFile::remove(spelling::personalWordsPath());
    ws.start(database);
    // Shown, so that the words have their places on the screen.
    ws.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(ws.window.get()));
    ItemView* editor = ws.window->editor();
    QVERIFY(ws.window->findChild<Spelling*>()->waitForLoad(loadWaitMs));
    ws.select("Mixed#0");
    editor->spellHighlighter()->checkAll();
    QTextBrowser* text = editor->textEdit;

    QMenu* menu = contextMenuOn(text, "wrold");
    QVERIFY(menu);
    const QStringList suggestions = entryTexts(menu, "spellingSuggestionAction");
    // At least one suggestion and at most seven, so that the editor's own entries stay within
    // reach.
    QVERIFY2(suggestions.size() >= 1 && suggestions.size() <= 7,
             qPrintable(menu->objectName() + ": " + suggestions.join(", ")));
    QVERIFY2(suggestions.contains("world"), qPrintable(suggestions.join(", ")));
    // The spelling's entries come first, the editor's own after them.
    QCOMPARE(menu->actions().first()->objectName(), QString("spellingSuggestionAction"));
    // "edit-copy" is the object name Qt gives the Copy entry of its standard text menu.
    QVERIFY(entry(menu, "edit-copy"));
    // The suggestion replaces the word in the text. Unlike the marks, this is a real edit, so the
    // note counts as changed afterwards.
    entry(menu, "spellingSuggestionAction", "world")->trigger();
    menu->close();
    QCOMPARE(text->toPlainText(), QString("Mixed\nHello world, это превет and thne more"));
    QVERIFY(noteWithId("Mixed")->changed);

    menu = contextMenuOn(text, "превет");
    QVERIFY(menu);
    entry(menu, "addToDictionaryAction")->trigger();
    menu->close();
    QCOMPARE(QString::fromUtf8(Workspace::read(spelling::personalWordsPath())),
             QString("превет\n"));

    menu = contextMenuOn(text, "thne");
    QVERIFY(menu);
    // Ignoring takes the mark away but writes nothing: the file compared below still holds only
    // the word added before.
    entry(menu, "ignoreWordAction")->trigger();
    menu->close();
    QTRY_VERIFY(editor->spellHighlighter()->isUpToDate());
    QCOMPARE(markedWords(text->document()), QStringList());
    QCOMPARE(QString::fromUtf8(Workspace::read(spelling::personalWordsPath())),
             QString("превет\n"));

    // A word that is not marked gets the editor's menu alone.
    menu = contextMenuOn(text, "Hello");
    QVERIFY(menu);
    QVERIFY(!entry(menu, "addToDictionaryAction"));
    menu->close();
    // The next test expects "превет" to be marked, so the word must not stay in the list.
    QFile::remove(spelling::personalWordsPath());
}

void TestSpelling::spellingMenuChoosesAndKeeps()
{
    NEED_DICTIONARIES();
    WindowWorkspace ws;
    // Clears the stored choice before the window is made, so that it starts from the defaults. The
    // temporary QSettings writes the change out when it is destroyed, at the end of this
    // statement.
    QSettings(windowstate::file(), QSettings::IniFormat).remove("spelling");
    ws.start(database);
    auto* spelling = ws.window->findChild<Spelling*>();
    QVERIFY(spelling->waitForLoad(loadWaitMs));
    // Without a choice of the user's: on, with English and the source texts' Russian.
    QVERIFY(ws.action("spellingAction")->isChecked());
    QVERIFY(ws.action("dictionaryAction_en_US")->isChecked());
    QVERIFY(ws.action("dictionaryAction_ru_RU")->isChecked());
    // The line that explains why spelling is off is hidden while it works.
    QVERIFY(!ws.action("spellingStateAction")->isVisible());
    ws.select("Mixed#0");
    QTextDocument* text = ws.window->editor()->textEdit->document();
    ws.window->editor()->spellHighlighter()->checkAll();
    QCOMPARE(markedWords(text), (QStringList{"wrold", "превет", "thne"}));

    // English alone knows no Russian word.
    ws.action("dictionaryAction_ru_RU")->trigger();
    QVERIFY(spelling->waitForLoad(loadWaitMs));
    QTRY_VERIFY(ws.window->editor()->spellHighlighter()->isUpToDate());
    QCOMPARE(markedWords(text), (QStringList{"wrold", "это", "превет", "thne"}));

    ws.action("spellingAction")->trigger();
    QTRY_VERIFY(ws.window->editor()->spellHighlighter()->isUpToDate());
    QCOMPARE(markedWords(text), QStringList());
    QCOMPARE(ws.action("spellingStateAction")->text(), QString("Spelling is turned off."));

    // The next start takes the choice up again.
    ws.close();
    // The new window has only the settings file to learn the choice from: spelling off, English
    // on, Russian off.
    ws.window = std::make_unique<MainWindow>();
    QVERIFY(!ws.action("spellingAction")->isChecked());
    QVERIFY(ws.action("dictionaryAction_en_US")->isChecked());
    QVERIFY(!ws.action("dictionaryAction_ru_RU")->isChecked());
    ws.close();
    // Puts the defaults back for the windows made after this one.
    QSettings(windowstate::file(), QSettings::IniFormat).remove("spelling");
}

void TestSpelling::withoutDictionariesTheMenuSaysWhy()
{
    ItemView editor(nullptr, nullptr);
    QMenu editMenu;
    QObject owner;
    QSettings(windowstate::file(), QSettings::IniFormat).remove("spelling");
    // The empty list stands for a system with no dictionaries, so this test runs wherever the
    // others are skipped.
    auto* menu = new SpellingMenu(&editMenu, &editor, {}, &owner);
    auto* on = editMenu.findChild<QAction*>("spellingAction");
    auto* state = editMenu.findChild<QAction*>("spellingStateAction");
    QVERIFY(on && state);
    QVERIFY(!on->isEnabled());
    QVERIFY(state->isVisible());
    QCOMPARE(state->text(), QString("Spelling is off: no dictionary is installed."));
    QVERIFY(!menu->spelling()->isChecking());
    // Enabled on purpose: a disabled editor shows no marks anyway, and the last check would then
    // prove nothing about the missing dictionaries.
    editor.textEdit->setEnabled(true);
    editor.textEdit->setPlainText("A wrold");
    editor.spellHighlighter()->checkAll();
    QCOMPARE(markedWords(editor.textEdit->document()), QStringList());
}

// Makes the QApplication that the widgets need. The .moc file is included below because a class
// with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestSpelling)
#include "tst_spelling.moc"
