#include "itemview.h"
#include "mainwindow.h"
#include "testsupport.h"
#include "timesums.h"

#include <QAction>
#include <QDirIterator>
#include <QImage>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTimer>
#include <algorithm>

// The welcome workspace that kestrelbook-start gives a new user: it must open, show every
// feature, and leave the user's files as they are when only looked at.

namespace
{

void copyWelcome(const Workspace& ws)
{
    const QDir source(KBK_WELCOME_DIR);
    QDirIterator it(source.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        ws.write(source.relativeFilePath(path), Workspace::read(path));
    }
}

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

QString welcomePassword()
{
    const QRegularExpression sentence("password is (\\S+)");
    return sentence.match(noteWithId("Welcome")->text).captured(1);
}

} // namespace

class TestWelcome : public QObject
{
    Q_OBJECT
private slots:
    void opensWithEveryFeature();
    void secretOpensWithTheGivenPassword();
    void lookingAtEveryNoteChangesNoFile();
    void syncScriptDoesNothing();
};

void TestWelcome::opensWithEveryFeature()
{
    Workspace ws;
    ScriptedPrompt prompt;
    copyWelcome(ws);
    MainWindow window;
    QVERIFY2(prompt.shown.isEmpty(), qPrintable(prompt.lines().join('\n')));
    QCOMPARE(window.windowTitle(), QString("Kestrelbook - notes.xml"));
    QVERIFY(window.tree()->currentTask());
    QCOMPARE(window.tree()->currentTask()->id(), QString("Welcome#0"));
    QCOMPARE(window.timer(0)->interval(), 10000);
    QCOMPARE(window.timer(1)->interval(), 60000);
    QVERIFY(!window.timer(2)->isActive());

    const QList<Task*> items = allItems(window);
    auto count = [&](auto test) { return std::count_if(items.cbegin(), items.cend(), test); };
    auto flagged = [](int flags) {
        return [flags](const Task* item) { return (item->data->flags & flags) == flags; };
    };
    QVERIFY(count(flagged(TaskData::TaskFlag)) >= 3);
    QCOMPARE(count(flagged(TaskData::TaskFlag | TaskData::DoneFlag)), 1);
    QVERIFY(count([](const Task* item) { return item->data->time > 0; }) >= 2);
    QCOMPARE(count([](const Task* item) { return item->data->items.size() == 2; }), 2);
    QVERIFY(count([](const Task* item) { return lastPeriod(item->data->text) > 0; }) >= 1);
    QVERIFY(count([](const Task* item) { return item->data->text.contains("\n[="); }) >= 1);
    QVERIFY(count(flagged(TaskData::PassFlag)) >= 1);
    QVERIFY(count([](const Task* item) { return item->data->view == "html"; }) >= 1);

    // The Markdown note's picture is where the image reference points.
    QList<Task*> markdown;
    std::copy_if(items.cbegin(), items.cend(), std::back_inserter(markdown),
                 [](const Task* item) { return item->data->view == "md"; });
    QCOMPARE(markdown.size(), 1);
    const QRegularExpression image("!\\[image\\]\\(([^)]+)\\)");
    const QString target = image.match(markdown[0]->data->text).captured(1);
    QVERIFY(!target.isEmpty());
    QVERIFY(!QImage(ws.path("img/" + target)).isNull());
}

void TestWelcome::secretOpensWithTheGivenPassword()
{
    Workspace ws;
    ScriptedPrompt prompt;
    copyWelcome(ws);
    MainWindow window;
    ItemView* editor = window.editor();
    window.tree()->focus2("Secret#0");
    QVERIFY(!editor->textEdit->isEnabled());
    QVERIFY(editor->passwordEdit->isEnabled());
    const QString password = welcomePassword();
    QVERIFY(!password.isEmpty());
    QTest::keyClicks(editor->passwordEdit, password);
    QVERIFY(editor->textEdit->isEnabled());
    QVERIFY(editor->textEdit->toPlainText().startsWith("Secret\nYou opened the protected note."));
}

void TestWelcome::lookingAtEveryNoteChangesNoFile()
{
    Workspace ws;
    ScriptedPrompt prompt;
    copyWelcome(ws);
    const QByteArray database = Workspace::read(ws.path("notes.xml"));
    {
        MainWindow window;
        for (Task* item : allItems(window)) {
            window.tree()->focus2(item->id());
            QCOMPARE(window.tree()->currentTask(), item);
        }
        window.tree()->focus2("Secret#0");
        QTest::keyClicks(window.editor()->passwordEdit, welcomePassword());
        window.tree()->focus2("Welcome#0");
    }
    QVERIFY2(prompt.shown.isEmpty(), qPrintable(prompt.lines().join('\n')));
    QCOMPARE(Workspace::read(ws.path("notes.xml")), database);
    QCOMPARE(Workspace::read(ws.path("temp.xml")), database);
}

void TestWelcome::syncScriptDoesNothing()
{
    Workspace ws;
    ScriptedPrompt prompt;
    copyWelcome(ws);
    const QByteArray database = Workspace::read(ws.path("notes.xml"));
    MainWindow window;
    window.findChild<QAction*>("syncAction")->trigger();
    QVERIFY2(prompt.shown.isEmpty(), qPrintable(prompt.lines().join('\n')));
    QVERIFY(window.windowTitle().endsWith(" [synced]"));
    QVERIFY(Workspace::read(ws.path("kbk.log")).contains("No synchronisation is set up"));
    QCOMPARE(Workspace::read(ws.path("notes.xml")), database);
}

QTEST_MAIN(TestWelcome)
#include "tst_welcome.moc"
