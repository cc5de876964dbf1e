/*
 * Checks the choice of language twice: by bare QCoreApplication::translate() lookups, and on a
 * real main window that WindowWorkspace starts on a one-note database. The source texts mix
 * Russian and English, so a lookup that finds no translation shows up as text in the wrong
 * language. Installed translations belong to the whole application, so the window tests load their
 * locale before they start the window, and cleanup() goes back to the C locale. ScriptedPrompt
 * records the boxes, so their wording can be checked like the frame's.
 */
#include "itemview.h"
#include "mainwindow.h"
#include "taskmodel.h"
#include "translations.h"
#include "windowfixture.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>
#include <QTreeView>

// The window in each language: the translations are chosen by the locale, replace one another,
// and leave no text of the other language in the frame or the boxes.

namespace
{

// The note is in Latin letters, so Cyrillic found in the window comes from the program and not
// from the data. `Alpha"/>` occurs once, at the end of the text attribute; the English test relies
// on that to change the text alone.
const QByteArray database = "<task name=\"root\">\n"
                            "    <task name=\"Alpha\" id=\"Alpha\" flags=\"5\" text=\"Alpha\"/>\n"
                            "</task>\n";

// One Cyrillic letter is enough: strict where none may appear, lenient where a text has to be
// Russian, since a mixed text passes too.
bool hasCyrillic(const QString& text)
{
    static const QRegularExpression cyrillic("\\p{Cyrillic}");
    return text.contains(cyrillic);
}

// Every text of the window's frame that a user reads, each with where it is.
QStringList frameTexts(MainWindow& window)
{
    QStringList texts;
    // The place in front of the text is for the failure message, but it goes through the Cyrillic
    // check as well, so object names have to be Latin.
    auto add = [&texts](const QString& where, const QString& text) {
        if (!text.isEmpty())
            texts << where + ": " + text;
    };
    add("title", window.windowTitle());
    for (const QAction* action : window.findChildren<QAction*>()) {
        add(action->objectName(), action->text());
        // Without a tip of its own an action returns one made from its text, so an untranslated
        // text can be reported twice.
        add(action->objectName() + " tip", action->toolTip());
    }
    for (const QMenu* menu : window.menuBar()->findChildren<QMenu*>())
        add("menu", menu->title());
    for (const QLabel* label : window.findChildren<QLabel*>())
        add("label", label->text());
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
        add("button", button->text());
    const QAbstractItemModel* model = window.tree()->model();
    for (int column = 0; column < model->columnCount(); ++column)
        add("column", model->headerData(column, Qt::Horizontal).toString());
    return texts;
}

// For "ru" this is qtbase_ru.qm in Qt's translations directory. Qt can be installed without it, so
// choosesByLanguage() expects a Russian "Cancel" only where the file exists.
QString qtTranslation(const QString& language)
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_" + language + ".qm";
}

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void choosesByLanguage_data();
    void choosesByLanguage();
    void replacesTheEarlierTranslation();
    void englishFrameAndBoxesHaveNoCyrillic();
    void russianMenusAreRussian();
    void cLocaleShowsTheSourceTexts();
};

// Qt Test runs this after each test function and each data row, also after a failed one, so no
// language leaks into the next.
void TestTranslations::cleanup()
{
    loadTranslations(QLocale::c());
}

// An empty language means that nothing is installed and translate() hands back its key; "save" is
// what the key "Сохранить" must then give.
void TestTranslations::choosesByLanguage_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("save");
    QTest::newRow("C") << QLocale::c() << ""
                       << "Сохранить";
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << "en"
                             << "Save";
    // German expects "en" and not the empty language: the fallback is the English translation, not
    // the partly Russian source texts.
    QTest::newRow("German gets English") << QLocale(QLocale::German, QLocale::Germany) << "en"
                                         << "Save";
    QTest::newRow("Russian") << QLocale(QLocale::Russian, QLocale::Russia) << "ru"
                             << "Сохранить";
}

void TestTranslations::choosesByLanguage()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, language);
    QFETCH(QString, save);
    QCOMPARE(loadTranslations(locale), !language.isEmpty());
    QCOMPARE(installedLanguage(), language);
    QCOMPARE(QCoreApplication::translate("MainWindow", "Сохранить"), save);
    // The spelling slip of the source text is mended in either language.
    const QString moveLineUp =
        QCoreApplication::translate("MainWindow", "&Переместить строку ввверх");
    // Only the C row has an empty language, so only there is the slip expected to come through.
    QCOMPARE(moveLineUp.contains("ввверх"), language.isEmpty());
    // Qt's own texts (the buttons of the boxes) follow the program's language.
    if (language == "ru" && QFile::exists(qtTranslation("ru")))
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Отмена"));
    else
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Cancel"));
}

// Loads three locales in a row with no cleanup between them, so a translator left behind by an
// earlier call would still answer the lookups.
void TestTranslations::replacesTheEarlierTranslation()
{
    QVERIFY(loadTranslations(QLocale(QLocale::Russian)));
    QVERIFY(loadTranslations(QLocale(QLocale::English)));
    // This source text is already English, so it would turn Russian if the first translation were
    // still installed.
    QCOMPARE(QCoreApplication::translate("MainWindow", "&File"), QString("&File"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Cancel"));
    // False here means that no translation is installed, not that the call failed; the next lookup
    // shows that the English one is gone too.
    QVERIFY(!loadTranslations(QLocale::c()));
    QCOMPARE(QCoreApplication::translate("MainWindow", "Открыть"), QString("Открыть"));
}

void TestTranslations::englishFrameAndBoxesHaveNoCyrillic()
{
    QVERIFY(loadTranslations(QLocale(QLocale::English, QLocale::UnitedKingdom)));
    WindowWorkspace ws;
    ScriptedPrompt prompt;
    MainWindow& window = ws.start(database);
    // A box at the start would also upset the count of three below.
    QVERIFY2(prompt.shown.isEmpty(), qPrintable(prompt.lines().join('\n')));
    for (const QString& text : frameTexts(window))
        QVERIFY2(!hasCyrillic(text), qPrintable(text));
    // The text's undo keys moved from the label to the shortcut.
    QCOMPARE(ws.action("undoAction")->text(), QString("Undo"));
    QCOMPARE(ws.action("undoAction")->shortcut(), QKeySequence(QKeySequence::Undo));

    // Boxes whose source texts are Russian: another program's change (the date alone, then
    // the content, declined) and a failed synchronisation.
    const QString db = ws.path("db.xml");
    // Sets the file's date relative to now. ReadWrite does not truncate, so the content stays and
    // the first call changes the date alone; the second uses another offset, so the rewritten file
    // differs in date as well.
    auto touch = [&db](int seconds) {
        QFile file(db);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(seconds),
                                 QFileDevice::FileModificationTime));
    };
    touch(-3600);
    window.watch();
    ws.write("db.xml", QByteArray(database).replace("Alpha\"/>", "Alpha, changed\"/>"));
    touch(-1800);
    prompt.answers = {false};
    window.watch();
    ws.write("sync.bat", "exit 3\n");
    ws.action("syncAction")->trigger();
    // One box from each watch() and one from the sync script, which exits with 3; in that order,
    // so index 2 below is the failed synchronisation.
    QCOMPARE(prompt.shown.size(), 3);
    for (const QString& line : prompt.lines())
        QVERIFY2(!hasCyrillic(line), qPrintable(line));
    QVERIFY2(prompt.lines().at(2).contains("see kbk.log"), qPrintable(prompt.lines().at(2)));
}

void TestTranslations::russianMenusAreRussian()
{
    QVERIFY(loadTranslations(QLocale(QLocale::Russian, QLocale::Russia)));
    WindowWorkspace ws;
    ScriptedPrompt prompt;
    MainWindow& window = ws.start(database);
    // The search is recursive, so the submenu counts along with the menus on the bar.
    const QList<QMenu*> menus = window.menuBar()->findChildren<QMenu*>();
    // File, Tree, Edit, Edit > Spelling and Help.
    QCOMPARE(menus.size(), 5);
    for (const QMenu* menu : menus) {
        QVERIFY2(hasCyrillic(menu->title()), qPrintable(menu->title()));
        for (const QAction* entry : menu->actions()) {
            // Dictionaries go by their own names (en_US).
            if (!entry->isSeparator() && entry->isVisible() &&
                !entry->objectName().startsWith("dictionaryAction_"))
                QVERIFY2(hasCyrillic(entry->text()), qPrintable(entry->text()));
        }
    }
    // The source texts of the first two carry the slip and the key name; the Russian translation
    // has to drop both and still be Russian.
    for (const QString& text :
         {ws.action("moveLineUpAction")->text(), ws.action("undoAction")->text(),
          window.editor()->taskLabel->text()})
        QVERIFY2(!text.contains("ввверх") && !text.contains("Ctrl") && hasCyrillic(text),
                 qPrintable(text));
}

// Pins the untranslated texts, slip and key name included, because they are the keys the
// translations are looked up by: a source text changed without its translations would lose them.
void TestTranslations::cLocaleShowsTheSourceTexts()
{
    QVERIFY(!loadTranslations(QLocale::c()));
    WindowWorkspace ws;
    ScriptedPrompt prompt;
    MainWindow& window = ws.start(database);
    QCOMPARE(window.menuBar()->actions().at(0)->text(), QString("&File"));
    QCOMPARE(ws.action("saveAction")->text(), QString("Сохранить"));
    QCOMPARE(ws.action("undoAction")->text(), QString("Отменить редактирование Ctrl+Z"));
    QCOMPARE(ws.action("moveLineUpAction")->text(), QString("&Переместить строку ввверх"));
    QCOMPARE(ws.action("showPlannedAction")->text(), QString("Show planned time"));
    QCOMPARE(window.editor()->titleLockLabel->text(), QString("lock title"));
}

// The Q_OBJECT class is defined in this .cpp, so moc's output has to be included after it; without
// it the class would have no meta-object to link or to find the test slots by.
QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
