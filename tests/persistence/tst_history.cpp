#include "historystore.h"
#include "itemview.h"
#include "notehistorydialog.h"
#include "savequeue.h"
#include "windowfixture.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

using persistence::HistoryStore;

namespace
{

const QByteArray database = "<task name=\"root\">\n"
                            "    <task name=\"Alpha\" id=\"Alpha\" flags=\"5\" text=\"Alpha\"/>\n"
                            "    <task name=\"Gamma\" id=\"Gamma\" flags=\"5\" text=\"Gamma\"/>\n"
                            "</task>\n";

const QDateTime start(QDate(2026, 5, 1), QTime(9, 0), Qt::UTC);

QStringList texts(const QString& noteId)
{
    const HistoryStore::Versions versions =
        HistoryStore::versions(SaveQueue::historyPath(), noteId);
    if (!versions)
        qWarning() << versions.text();
    QStringList result;
    for (const persistence::NoteVersion& version : versions.list)
        result << version.values.text;
    return result;
}

// Gives the note a second line and saves at the moment given.
void saveAt(MainWindow& window, const QDateTime& when, const QString& second)
{
    window.document()->saveClock = [when] { return when; };
    TaskData* note = noteWithId("Gamma");
    note->setText("Gamma\n" + second);
    note->changed = true;
    QVERIFY(window.document()->saveXml());
}

// "12m:b" saves "Gamma\nb" twelve minutes after the start; "3d" is three days.
QDateTime timeOf(const QString& offset)
{
    const qint64 amount = offset.chopped(1).toLongLong();
    return offset.endsWith('d') ? start.addDays(amount) : start.addSecs(amount * 60);
}

} // namespace

class TestHistory : public QObject
{
    Q_OBJECT
private slots:
    void thinningRule_data();
    void thinningRule();
    void versionsOfSaves_data();
    void versionsOfSaves();
    void unchangedNoteAddsNothing();
    void storeThatFailsNeverStopsSave_data();
    void storeThatFailsNeverStopsSave();
    void historyOff();
    void protectedNoteForgetsOpenVersions();
    void differencesMarked();
    void restoreAfterRestartAndUndo();
};

void TestHistory::thinningRule_data()
{
    QTest::addColumn<QStringList>("ages");
    QTest::addColumn<QList<int>>("thinned");
    // Ages before now ("2d3h"): every version of the last week stays, then the newest of each
    // day up to 90 days, then of each month; the newest of all always stays.
    QTest::newRow("within the week") << QStringList{"0d1h", "0d2h", "6d1h", "6d2h"} << QList<int>{};
    QTest::newRow("same day, past the week")
        << QStringList{"8d1h", "8d3h", "8d2h", "9d1h"} << QList<int>{1, 2};
    QTest::newRow("same month, past 90 days")
        << QStringList{"0d1h", "100d0h", "101d0h", "130d0h"} << QList<int>{2};
    QTest::newRow("the newest stays however old") << QStringList{"400d0h"} << QList<int>{};
}

void TestHistory::thinningRule()
{
    QFETCH(QStringList, ages);
    QFETCH(QList<int>, thinned);
    // Noon on a day of the month, so that hours back stay within the day.
    const QDateTime now(QDate(2026, 6, 28), QTime(23, 0), Qt::UTC);
    QList<qint64> times;
    for (const QString& age : ages) {
        const QStringList parts = QString(age).remove('h').split('d');
        times
            << now.addDays(-parts[0].toInt()).addSecs(-3600 * parts[1].toInt()).toMSecsSinceEpoch();
    }
    QCOMPARE(persistence::versionsToThin(times, now.toMSecsSinceEpoch(), {}), thinned);
}

void TestHistory::versionsOfSaves_data()
{
    QTest::addColumn<QStringList>("saves");
    QTest::addColumn<QStringList>("versions");
    // Newest first; the last is the note as the file held it before its first change.
    QTest::newRow("one save") << QStringList{"0m:a"} << QStringList{"Gamma\na", "Gamma"};
    QTest::newRow("within the span: one version, the latest state")
        << QStringList{"0m:a", "4m:b", "9m:c"} << QStringList{"Gamma\nc", "Gamma"};
    QTest::newRow("the span counts from its first state")
        << QStringList{"0m:a", "6m:b", "12m:c"} << QStringList{"Gamma\nc", "Gamma\nb", "Gamma"};
    QTest::newRow("a span apart") << QStringList{"0m:a", "10m:b"}
                                  << QStringList{"Gamma\nb", "Gamma\na", "Gamma"};
    QTest::newRow("older days thin out") << QStringList{"0m:a", "30m:b", "60m:c", "10d:d"}
                                         << QStringList{"Gamma\nd", "Gamma\nc", "Gamma"};
}

void TestHistory::versionsOfSaves()
{
    QFETCH(QStringList, saves);
    QFETCH(QStringList, versions);
    WindowWorkspace ws;
    ScriptedPrompt prompt;
    MainWindow& window = ws.start(database);
    for (const QString& save : saves) {
        const QStringList parts = save.split(':');
        saveAt(window, timeOf(parts[0]), parts[1]);
    }
    QCOMPARE(texts("Gamma"), versions);
    QCOMPARE(texts("Alpha"), QStringList());
    QCOMPARE(prompt.lines(), QStringList());

    // A restart reads the same history, and the next change goes on from it.
    ws.close();
    MainWindow& again = ws.start(Workspace::read(ws.path("db.xml")));
    saveAt(again, timeOf(saves.last().section(':', 0, 0)).addDays(1), "z");
    QCOMPARE(texts("Gamma"), QStringList{"Gamma\nz"} + versions);
}

void TestHistory::unchangedNoteAddsNothing()
{
    WindowWorkspace ws;
    ScriptedPrompt prompt;
    MainWindow& window = ws.start(database);
    saveAt(window, start, "a");
    // Marked changed with the same values, as a move or an edit typed back does.
    saveAt(window, start.addDays(1), "a");
    QCOMPARE(texts("Gamma"), (QStringList{"Gamma\na", "Gamma"}));
}

void TestHistory::storeThatFailsNeverStopsSave_data()
{
    QTest::addColumn<QString>("store");
    QTest::newRow("damaged file") << "damaged";
    QTest::newRow("a folder in its place") << "folder";
}

// The database file is saved whatever becomes of the history; a damaged store is kept aside
// and begun anew, one that cannot be written is told once.
void TestHistory::storeThatFailsNeverStopsSave()
{
    QFETCH(QString, store);
    WindowWorkspace ws;
    ScriptedPrompt prompt;
    MainWindow& window = ws.start(database);
    const QString path = SaveQueue::historyPath();
    const QByteArray garbage(8192, 'x');
    if (store == "damaged")
        ws.write("db.xml-history", garbage);
    else
        QVERIFY(QDir().mkpath(path));

    saveAt(window, start, "a");
    QVERIFY(Workspace::read(ws.path("db.xml")).contains("Gamma\na"));
    saveAt(window, start.addDays(1), "b");
    QVERIFY(Workspace::read(ws.path("db.xml")).contains("Gamma\nb"));
    QCOMPARE(prompt.shown.size(), 1);
    QCOMPARE(prompt.shown[0].title, "Note history");
    if (store == "damaged") {
        const QStringList aside = QDir(ws.path(".")).entryList({"db.xml-history.damaged-*"});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(Workspace::read(ws.path(aside[0])), garbage);
        QVERIFY(prompt.shown[0].text.contains(aside[0]));
        QCOMPARE(texts("Gamma"), (QStringList{"Gamma\nb", "Gamma\na", "Gamma"}));
    } else {
        QVERIFY(prompt.shown[0].text.startsWith("The tree was saved"));
        // Told again once the store came back and failed anew.
        QVERIFY(QDir().rmdir(path));
        saveAt(window, start.addDays(2), "c");
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(texts("Gamma"), (QStringList{"Gamma\nc", "Gamma"}));
    }
}

void TestHistory::historyOff()
{
    WindowWorkspace ws;
    ScriptedPrompt prompt;
    ws.options.insert("history_enabled", false);
    MainWindow& window = ws.start(database);
    saveAt(window, start, "a");
    QVERIFY(!QFile::exists(SaveQueue::historyPath()));
    // The tree document keeps a key that differs from its default, and only that one.
    ws.close();
    const QJsonObject current = QJsonDocument::fromJson(Workspace::read(ws.path("settings.json")))
                                    .object()["current"]
                                    .toObject();
    QCOMPARE(current.value("history_enabled"), QJsonValue(false));
    QVERIFY(!current.contains("history_span"));
}

// Protecting a note is meant to hide its text: its versions in the clear go from the store.
void TestHistory::protectedNoteForgetsOpenVersions()
{
    WindowWorkspace ws;
    ScriptedPrompt prompt;
    MainWindow& window = ws.start(database);
    saveAt(window, start, "openword");
    TaskData* note = noteWithId("Gamma");
    note->setFlag(TaskData::PassFlag, true);
    note->setText("sealed-string");
    note->changed = true;
    window.onSaveXml();
    QCOMPARE(texts("Gamma"), QStringList{"sealed-string"});
    ws.close();
    QVERIFY(!Workspace::read(ws.path("db.xml-history")).contains("openword"));
}

void TestHistory::differencesMarked()
{
    const QString html = NoteHistoryDialog::differences("Title\nold <b>\nsame", "Title\nsame\nnew");
    QVERIFY(html.contains("<span style=\"background:#c8ecc8\">old &lt;b&gt;</span>"));
    QVERIFY(html.contains("text-decoration:line-through\">new</span>"));
    QVERIFY(html.contains("Title\n"));
    QVERIFY(!html.contains("line-through\">same"));
}

// Changed over several saves, the program ended and started again: an earlier text comes back
// from the note's history as one command, which undo takes back.
void TestHistory::restoreAfterRestartAndUndo()
{
    WindowWorkspace ws;
    ScriptedPrompt prompt;
    saveAt(ws.start(database), start, "a");
    saveAt(*ws.window, start.addSecs(3600), "b");
    ws.close();
    MainWindow& window = ws.start(Workspace::read(ws.path("db.xml")));
    ws.select("Gamma#0");

    QStringList listed;
    QString preview;
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<NoteHistoryDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto* list = dialog->findChild<QListWidget*>("versionList");
        for (int row = 0; row < list->count(); ++row)
            listed << list->item(row)->text().section("  ", 1, 1);
        list->setCurrentRow(1);
        preview = dialog->findChild<QTextBrowser*>("versionPreview")->toPlainText();
        dialog->findChild<QPushButton*>("restoreButton")->click();
    });
    ws.action("noteHistoryAction")->trigger();
    QCOMPARE(listed, (QStringList{"Gamma", "Gamma", "Gamma"}));
    QCOMPARE(preview, "Gamma\na\nb");
    QCOMPARE(noteWithId("Gamma")->text, "Gamma\na");
    QCOMPARE(window.editor()->textEdit->toPlainText(), "Gamma\na");
    QVERIFY(ws.action("saveAction")->isEnabled());

    ws.action("undoAction")->trigger();
    QCOMPARE(noteWithId("Gamma")->text, "Gamma\nb");
    QCOMPARE(window.editor()->textEdit->toPlainText(), "Gamma\nb");
    ws.action("redoAction")->trigger();
    window.onSaveXml();
    QVERIFY(Workspace::read(ws.path("db.xml")).contains("text=\"Gamma\na\""));
    QCOMPARE(prompt.lines(), QStringList());
}

QTEST_MAIN(TestHistory)
#include "tst_history.moc"
