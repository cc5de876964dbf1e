#include "backgroundopen.h"
#include "itemview.h"
#include "passworddialog.h"
#include "proxymodel.h"
#include "textcodec.h"
#include "widgetprompt.h"
#include "windowfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSemaphore>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

namespace
{

// The words of the note bodies are what must never reach a file in the clear.
const QByteArray database =
    "<task name=\"root\">\n"
    "    <task name=\"Plain\" id=\"Plain\" flags=\"5\" text=\"Plain&#10;bodyword\"/>\n"
    "    <task name=\"Mark\" view=\"md\" id=\"Mark\" flags=\"5\" text=\"Mark  &#10;markword\"/>\n"
    "    <task name=\"Other\" id=\"Other\" flags=\"5\" text=\"Other\"/>\n"
    "</task>\n";

enum class Answer { Ok, Cancel, Escape };

// Answers the password dialog that the next blocking call opens; a dialog that cannot be
// answered as asked is rejected so that the test fails rather than hangs.
void answerDialog(const QString& password, Answer answer, bool* answered)
{
    *answered = false;
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<PasswordDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        QTest::keyClicks(dialog->passwordEdit, password);
        QTest::keyClicks(dialog->confirmEdit, password);
        if (answer == Answer::Ok)
            QTest::mouseClick(dialog->okButton, Qt::LeftButton);
        else if (answer == Answer::Cancel)
            QTest::mouseClick(dialog->cancelButton, Qt::LeftButton);
        else
            QTest::keyClick(dialog, Qt::Key_Escape);
        *answered = !dialog->isVisible();
        if (dialog->isVisible())
            dialog->reject();
    });
}

void protect(ScriptedPrompt& prompt, ItemView* editor, const QString& password)
{
    prompt.passwordAnswers = {password};
    const int asked = prompt.passwordsAsked;
    editor->passCheck->click();
    QCOMPARE(prompt.passwordsAsked, asked + 1);
}

void typeAtEnd(ItemView* editor, const QString& text)
{
    editor->textEdit->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor->textEdit, text);
}

// Whether a protected note is shown open: editable, with the password field locked.
bool isOpen(const ItemView* editor)
{
    return editor->textEdit->isEnabled() && editor->passCheck->isEnabled() &&
           !editor->passwordEdit->isEnabled();
}

// The text of a note stored in the current form, or a mark that it is not so stored.
QString openedText(const QString& stored, const QString& password)
{
    if (!isCurrentForm(stored))
        return "(not in the current form)";
    const OpenedText opened = openText(stored, password);
    return opened.status == OpenStatus::Opened ? opened.text : "(does not open)";
}

// A database holding one protected note with this stored text, and a plain one.
QByteArray databaseWithProtected(const QString& stored)
{
    return "<task name=\"root\">\n"
           "    <task name=\"Sealed\" id=\"Sealed\" flags=\"15\" text=\"" +
           stored.toLatin1() +
           "\"/>\n"
           "    <task name=\"Other\" id=\"Other\" flags=\"5\" text=\"Other\"/>\n"
           "</task>\n";
}

// Types a password into the field and presses Enter, which opens at once.
void enterPassword(ItemView* editor, const QString& password)
{
    QTest::keyClicks(editor->passwordEdit, password);
    QTest::keyClick(editor->passwordEdit, Qt::Key_Return);
}

// The pause of the typing in the password field after which the note is opened.
void setPasswordPause(ItemView* editor, int ms)
{
    ItemView::Hooks hooks = editor->hooks();
    hooks.passwordPauseMs = ms;
    editor->setHooks(hooks);
}

void setClock(ItemView* editor, const QDateTime& now)
{
    ItemView::Hooks hooks = editor->hooks();
    hooks.clock = [now] { return now; };
    editor->setHooks(hooks);
}

// Until the results of the openings asked for have come back to the editor.
void waitForOpenings(ItemView* editor)
{
    const auto* opening = editor->findChild<BackgroundOpen*>();
    QVERIFY(opening);
    QTRY_VERIFY(!opening->running());
}

// Stands in for the opening of protected texts: counts the key derivations, tells whether one
// ran on the GUI thread, and holds each until released, as a slow key would. The state is
// shared with the derivations, which may outlive the test's window.
class SlowKeys
{
public:
    explicit SlowKeys(bool held)
    {
        if (!held)
            release();
    }
    ~SlowKeys() { release(); }
    // Opens the editor's protected texts from now on.
    void standIn(ItemView* editor) const
    {
        ItemView::Hooks hooks = editor->hooks();
        hooks.openText = [state = state, gui = QThread::currentThreadId()](
                             const QString& stored, const QString& password) {
            ++state->started;
            if (QThread::currentThreadId() == gui)
                state->onGuiThread = true;
            state->gate.acquire();
            state->gate.release();
            const OpenedText opened = openText(stored, password);
            ++state->ended;
            return opened;
        };
        editor->setHooks(hooks);
    }
    void release() { state->gate.release(); }
    int started() const { return state->started; }
    int ended() const { return state->ended; }
    bool onGuiThread() const { return state->onGuiThread; }

private:
    struct State {
        QSemaphore gate;
        std::atomic<int> started{0};
        std::atomic<int> ended{0};
        std::atomic<bool> onGuiThread{false};
    };
    std::shared_ptr<State> state = std::make_shared<State>();
};

const QString damagedBox = "warning | Protected note | The protected text of this note is "
                           "damaged and cannot be opened.";

} // namespace

class TestProtectedNotes : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void protectEditReloadAndReopen();
    void twoNotesWithDifferentPasswords();
    void cancelledPasswordLeavesNoteOpen();
    void passwordDialogAnswers_data();
    void passwordDialogAnswers();
    void unprotectStoresPlainTextAtOnce_data();
    void unprotectStoresPlainTextAtOnce();
    void dialogEnablesOkOnlyForUsablePasswords();
    void openNoteCountsItsOwnText();
    void longPasswordOpensAfterRestart();
    void oldFormIsSealedAnewAtNextStore();
    void damagedTextIsToldOnceAndKept();
    void unchangedTextKeepsItsStoredString();
    void passwordOpensOffTheGuiThread();
    void staleOpeningIsDropped_data();
    void staleOpeningIsDropped();
};

void TestProtectedNotes::cleanup()
{
    while (QWidget* modal = QApplication::activeModalWidget())
        modal->close();
}

void TestProtectedNotes::protectEditReloadAndReopen()
{
    WindowWorkspace ws;
    ScriptedPrompt prompt;
    ws.start(database);
    ItemView* editor = ws.window->editor();
    QCOMPARE(editor->passwordEdit->echoMode(), QLineEdit::Password);
    ws.select("Plain#0");

    // The note is sealed the moment it is protected, before any edit.
    protect(prompt, editor, "abcd");
    QVERIFY(noteWithId("Plain")->hasFlag(TaskData::PassFlag));
    QCOMPARE(openedText(noteWithId("Plain")->text, "abcd"), QString("Plain\nbodyword"));
    QCOMPARE(editor->passwordEdit->text(), QString("abcd"));
    QVERIFY(isOpen(editor));
    QVERIFY(ws.action("saveAction")->isEnabled());
    ws.action("saveAction")->trigger();
    for (const QString& file : {ws.path("db.xml"), settings.temp_path}) {
        const QByteArray bytes = Workspace::read(file);
        QVERIFY2(bytes.contains(noteWithId("Plain")->text.toLatin1()), qPrintable(file));
        QVERIFY2(!bytes.contains("bodyword"), qPrintable(file));
    }
    // The note history keeps the sealed string, and not the open text the file held before.
    const auto historyBytes = [&] {
        return Workspace::read(ws.path("db.xml-history")) +
               Workspace::read(ws.path("db.xml-history-wal"));
    };
    QVERIFY(historyBytes().contains(noteWithId("Plain")->text.toUtf8()));
    QVERIFY(!historyBytes().contains("bodyword"));

    // An edit is sealed when the note is left, and the field is emptied for the next note;
    // coming back the note asks for its password again.
    typeAtEnd(editor, "!");
    ws.select("Other#0");
    QVERIFY(editor->passwordEdit->text().isEmpty());
    QCOMPARE(openedText(noteWithId("Plain")->text, "abcd"), QString("Plain\nbodyword!"));
    QCOMPARE(settings.changed_id, QStringList{"Plain#0"});
    ws.select("Plain#0");
    QVERIFY(!isOpen(editor));
    enterPassword(editor, "abcd");
    QTRY_VERIFY(isOpen(editor));
    QCOMPARE(editor->textEdit->toPlainText(), QString("Plain\nbodyword!"));
    typeAtEnd(editor, "?");
    ws.action("saveAction")->trigger();
    for (const QString& file : {ws.path("db.xml"), settings.temp_path})
        QVERIFY2(!Workspace::read(file).contains("bodyword"), qPrintable(file));
    QVERIFY(!historyBytes().contains("bodyword"));
    QVERIFY(Workspace::read(ws.path("db.xml")).contains("flags=\"15\""));

    // A reload forgets the password: the note shows its stored string until the last letter.
    ws.action("reloadAction")->trigger();
    QCOMPARE(ws.currentId(), QString("Plain#0"));
    QVERIFY(editor->passwordEdit->text().isEmpty());
    QVERIFY(editor->passwordEdit->isEnabled());
    QVERIFY(!editor->textEdit->isEnabled());
    QVERIFY(!editor->passCheck->isEnabled());
    QCOMPARE(editor->textEdit->toPlainText(), noteWithId("Plain")->text);
    enterPassword(editor, "abc");
    QTRY_COMPARE(editor->passwordStateLabel->text(), QString("Wrong password"));
    QVERIFY(!isOpen(editor));
    QTest::keyClick(editor->passwordEdit, 'd');
    QTRY_VERIFY(isOpen(editor)); // after the pause
    QCOMPARE(editor->textEdit->toPlainText(), QString("Plain\nbodyword!?"));

    // The search reads stored texts only.
    QTest::keyClicks(ws.window->searchField(), "bodyword");
    QCOMPARE(ws.window->proxy()->rowCount(), 0);
}

void TestProtectedNotes::twoNotesWithDifferentPasswords()
{
    WindowWorkspace ws;
    ScriptedPrompt prompt;
    ws.start(database);
    ItemView* editor = ws.window->editor();
    ws.select("Plain#0");
    protect(prompt, editor, "abcd");
    ws.select("Mark#0");
    QVERIFY(!editor->passwordEdit->isEnabled()); // an unprotected note needs no password
    protect(prompt, editor, "wxyz");
    QCOMPARE(openedText(noteWithId("Mark")->text, "wxyz"), QString("Mark  \nmarkword"));

    ws.select("Plain#0");
    QVERIFY(!isOpen(editor));
    // Closed, it shows its own view, not the one of the note before.
    QVERIFY(editor->plainTextRadio->isChecked());
    // The other note's password does not show here.
    QCOMPARE(editor->passwordEdit->text(), QString());
    enterPassword(editor, "wxyz");
    QTRY_COMPARE(editor->passwordStateLabel->text(), QString("Wrong password"));
    QTest::keyClick(editor->passwordEdit, Qt::Key_A, Qt::ControlModifier);
    enterPassword(editor, "abcd");
    QTRY_VERIFY(isOpen(editor));
    QVERIFY(editor->passwordStateLabel->text().isEmpty());
    QCOMPARE(editor->textEdit->toPlainText(), QString("Plain\nbodyword"));

    ws.select("Mark#0");
    QVERIFY(!isOpen(editor));
    QVERIFY(editor->markDownRadio->isChecked());
    // A closed note is never stored from, so its stored string stays as it was.
    const QString stored = noteWithId("Mark")->text;
    ws.select("Other#0");
    QCOMPARE(noteWithId("Mark")->text, stored);
}

void TestProtectedNotes::cancelledPasswordLeavesNoteOpen()
{
    WindowWorkspace ws;
    ScriptedPrompt prompt;
    ws.start(database);
    ItemView* editor = ws.window->editor();
    ws.select("Plain#0");
    editor->passCheck->click();
    QCOMPARE(prompt.passwordsAsked, 1);
    QVERIFY(!editor->passCheck->isChecked());
    QVERIFY(!noteWithId("Plain")->hasFlag(TaskData::PassFlag));
    QCOMPARE(noteWithId("Plain")->text, QString("Plain\nbodyword"));
    QVERIFY(editor->passwordEdit->text().isEmpty());
    QVERIFY(editor->textEdit->isEnabled());
}

void TestProtectedNotes::passwordDialogAnswers_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("password");
    QTest::newRow("Ok") << Answer::Ok << "abcd";
    QTest::newRow("Cancel") << Answer::Cancel << "";
    QTest::newRow("closed with Escape") << Answer::Escape << "";
}

// The widget handler asks with the dialog, and a dialog left without "Ok" gives no password.
void TestProtectedNotes::passwordDialogAnswers()
{
    QFETCH(Answer, answer);
    QFETCH(QString, password);
    WidgetPromptHandler handler;
    bool answered = false;
    answerDialog("abcd", answer, &answered);
    QCOMPARE(handler.newPassword(), password);
    QVERIFY(answered);
}

void TestProtectedNotes::unprotectStoresPlainTextAtOnce_data()
{
    QTest::addColumn<QString>("itemId");
    QTest::addColumn<QString>("plain");
    QTest::newRow("plain text") << "Plain#0"
                                << "Plain\nbodyword!";
    QTest::newRow("markdown") << "Mark#0"
                              << "Mark  \nmarkword!";
}

void TestProtectedNotes::unprotectStoresPlainTextAtOnce()
{
    QFETCH(QString, itemId);
    QFETCH(QString, plain);
    WindowWorkspace ws;
    ScriptedPrompt prompt;
    ws.start(database);
    ItemView* editor = ws.window->editor();
    ws.select(itemId);
    protect(prompt, editor, "abcd");
    if (editor->readOnlyCheck->isChecked())
        editor->readOnlyCheck->click();
    typeAtEnd(editor, "!");

    editor->passCheck->click();
    TaskData* data = noteWithId(itemId.section('#', 0, 0));
    QVERIFY(!data->hasFlag(TaskData::PassFlag));
    QCOMPARE(data->text, plain);
    ws.select("Other#0");
    ws.select(itemId);
    QVERIFY(editor->textEdit->isEnabled());
    QCOMPARE(data->text, plain);
}

void TestProtectedNotes::dialogEnablesOkOnlyForUsablePasswords()
{
    struct Step {
        int entry; // 1 the password, 2 the confirmation
        const char* typed;
        bool ok;
        const char* password;
    };
    const Step steps[] = {
        {1, "a", false, ""},
        {2, "a", true, "a"}, // any password that is not empty
        {2, "e", false, ""}, // a change of either entry disables "Ok" again
        {1, "e", true, "ae"},
        // The key is derived, not cut from the password: there is no upper bound.
        {1, "fghijklmnopqrstuvwxyz0123456789", false, ""},
        {2, "fghijklmnopqrstuvwxyz0123456789", true, "aefghijklmnopqrstuvwxyz0123456789"},
    };

    PasswordDialog dialog;
    QCOMPARE(dialog.label->text(), QString("Enter password/confirm"));
    QCOMPARE(dialog.passwordEdit->echoMode(), QLineEdit::Password);
    QCOMPARE(dialog.confirmEdit->echoMode(), QLineEdit::Password);
    QVERIFY(!dialog.okButton->isEnabled());
    for (const Step& step : steps) {
        QLineEdit* entry = step.entry == 1 ? dialog.passwordEdit : dialog.confirmEdit;
        QTest::keyClicks(entry, step.typed);
        const QString where = entry->text();
        QVERIFY2(dialog.okButton->isEnabled() == step.ok, qPrintable(where));
        QCOMPARE(dialog.password(), QString(step.password));
        QCOMPARE(dialog.label->text(), QString("Enter password/confirm"));
    }
}

// Totals, periods and the image folder's owner are read from the text as the user sees it,
// not from its sealed form, where no amount, mark or reference can be found.
void TestProtectedNotes::openNoteCountsItsOwnText()
{
    WindowWorkspace ws;
    ScriptedPrompt prompt;
    ws.start(database);
    ItemView* editor = ws.window->editor();
    ws.select("Plain#0");
    protect(prompt, editor, "abcd");

    settings.math_enabled = true;
    editor->textEdit->moveCursor(QTextCursor::End);
    editor->textEdit->insertPlainText("\n[12]\n");
    typeAtEnd(editor, "[=");
    QCOMPARE(editor->textEdit->textCursor().block().text(), QString("[=12.000]"));

    const QDateTime start = QDateTime::fromString("2026.03.07 10:00:00", "yyyy.MM.dd hh:mm:ss");
    setClock(editor, start);
    editor->onTimerStart();
    setClock(editor, start.addSecs(90));
    editor->onTimerStop();
    QVERIFY(editor->textEdit->toPlainText().endsWith("~0:01:30\n"));

    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    for (int i = 0; i < 2; ++i) {
        QGuiApplication::clipboard()->setImage(picture);
        editor->putImageButton->click();
    }
    QVERIFY(prompt.shown.isEmpty());
    QVERIFY(QFile::exists(ws.path("img/Plain/img1.png")));
    QVERIFY(openedText(noteWithId("Plain")->text, "abcd").contains("![image](Plain/img1.png)"));
}

void TestProtectedNotes::longPasswordOpensAfterRestart()
{
    const QString password = "twenty-eight characters long";
    QCOMPARE(password.size(), 28);
    WindowWorkspace ws;
    ScriptedPrompt prompt;
    ws.start(database);
    ItemView* editor = ws.window->editor();
    ws.select("Plain#0");
    protect(prompt, editor, password);
    typeAtEnd(editor, "!");
    ws.select("Other#0");
    QCOMPARE(openedText(noteWithId("Plain")->text, password), QString("Plain\nbodyword!"));
    ws.select("Plain#0");

    ws.close();
    const QByteArray saved = Workspace::read(ws.path("db.xml"));
    QVERIFY(saved.contains("text=\"$kb2$argon2id$v=19$"));
    QVERIFY(!saved.contains("bodyword"));
    QVERIFY(!Workspace::read(settings.temp_path).contains("bodyword"));

    ws.window = std::make_unique<MainWindow>();
    editor = ws.window->editor();
    QCOMPARE(ws.currentId(), QString("Plain#0"));
    QVERIFY(!isOpen(editor));
    QTest::keyClicks(editor->passwordEdit, password);
    QTRY_VERIFY(isOpen(editor));
    QCOMPARE(editor->textEdit->toPlainText(), QString("Plain\nbodyword!"));
    QVERIFY(prompt.shown.isEmpty());
}

void TestProtectedNotes::oldFormIsSealedAnewAtNextStore()
{
    const QString oldForm = encryptText("Sealed\noldword", "abcd");
    WindowWorkspace ws;
    ScriptedPrompt prompt;
    ws.start(databaseWithProtected(oldForm));
    ItemView* editor = ws.window->editor();
    ws.select("Sealed#0");
    QVERIFY(!isOpen(editor));
    enterPassword(editor, "abcd");
    QTRY_VERIFY(isOpen(editor));
    QCOMPARE(editor->textEdit->toPlainText(), QString("Sealed\noldword"));

    // Opening alone changes nothing; the next store writes the current form, even of the
    // same text.
    ws.select("Other#0");
    QCOMPARE(noteWithId("Sealed")->text, oldForm);
    ws.select("Sealed#0");
    enterPassword(editor, "abcd");
    QTRY_VERIFY(isOpen(editor));
    typeAtEnd(editor, "!");
    QTest::keyClick(editor->textEdit, Qt::Key_Backspace);
    ws.action("saveAction")->trigger();
    QCOMPARE(openedText(noteWithId("Sealed")->text, "abcd"), QString("Sealed\noldword"));
    const QByteArray saved = Workspace::read(ws.path("db.xml"));
    QVERIFY(!saved.contains(oldForm.toLatin1()));
    QVERIFY(!saved.contains("oldword"));
    QVERIFY(prompt.shown.isEmpty());
}

void TestProtectedNotes::damagedTextIsToldOnceAndKept()
{
    QString stored = sealText("Sealed\nsecretword", "abcd");
    stored[stored.size() - 20] = stored[stored.size() - 20] == 'A' ? 'B' : 'A';
    WindowWorkspace ws;
    ScriptedPrompt prompt;
    ws.start(databaseWithProtected(stored));
    ItemView* editor = ws.window->editor();
    ws.select("Sealed#0");
    // Told when the work at hand is over, not in the middle of it.
    QVERIFY(prompt.shown.isEmpty());
    QTRY_COMPARE(prompt.lines(), QStringList{damagedBox});

    // The right password does not open it, nothing is told again, and nothing is stored.
    const SlowKeys keys(false);
    keys.standIn(editor);
    enterPassword(editor, "abcd");
    QTRY_COMPARE(keys.ended(), 1);
    waitForOpenings(editor);
    QVERIFY(!isOpen(editor));
    QVERIFY(editor->passwordStateLabel->text().isEmpty());
    QVERIFY(!editor->passCheck->isEnabled());
    QCOMPARE(editor->textEdit->toPlainText(), stored);
    ws.select("Other#0");
    ws.select("Sealed#0");
    QCOMPARE(noteWithId("Sealed")->text, stored);
    QVERIFY(settings.changed_id.isEmpty());
    ws.action("reloadAction")->trigger();
    QCoreApplication::processEvents();
    QCOMPARE(prompt.lines(), QStringList{damagedBox});
    ws.select("Other#0");
    typeAtEnd(editor, "!");
    ws.action("saveAction")->trigger();
    QVERIFY(Workspace::read(ws.path("db.xml")).contains("text=\"" + stored.toLatin1() + "\""));
}

// Each sealing takes a fresh salt: storing an unchanged text again must keep the stored string,
// or every auto-save would rewrite the note and mark it changed.
void TestProtectedNotes::unchangedTextKeepsItsStoredString()
{
    WindowWorkspace ws;
    ScriptedPrompt prompt;
    ws.start(database);
    ItemView* editor = ws.window->editor();
    ws.select("Plain#0");
    protect(prompt, editor, "abcd");
    typeAtEnd(editor, "!");
    editor->onSaveEditor(ws.window->tree()->currentTask());
    const QString stored = noteWithId("Plain")->text;
    ws.action("saveAction")->trigger();
    QCOMPARE(noteWithId("Plain")->text, stored);
    QVERIFY(!noteWithId("Plain")->changed);
    QVERIFY(!ws.action("saveAction")->isEnabled());

    // The same text typed back is the same note.
    typeAtEnd(editor, "?");
    QTest::keyClick(editor->textEdit, Qt::Key_Backspace);
    ws.select("Other#0");
    QCOMPARE(noteWithId("Plain")->text, stored);
    QCOMPARE(openedText(stored, "abcd"), QString("Plain\nbodyword!"));
}

// The key is derived once per password given, on Enter or when the typing pauses, on a worker
// thread while the window goes on answering; a wrong password is told beside the field.
void TestProtectedNotes::passwordOpensOffTheGuiThread()
{
    SlowKeys keys(true);
    const QString stored = sealText("Sealed\nsecretword", "abcd");
    WindowWorkspace ws;
    ScriptedPrompt prompt;
    ws.start(databaseWithProtected(stored));
    ItemView* editor = ws.window->editor();
    keys.standIn(editor);
    QCOMPARE(ws.currentId(), QString("Sealed#0"));
    QVERIFY(!isOpen(editor));

    QTest::keyClicks(editor->passwordEdit, "abce");
    QCOMPARE(keys.started(), 0);
    QTRY_COMPARE(keys.started(), 1); // the pause
    bool answered = false;
    QTimer::singleShot(0, editor, [&answered] { answered = true; });
    QTRY_VERIFY(answered); // the window answers while the key is derived
    QCOMPARE(keys.ended(), 0);
    QVERIFY(!isOpen(editor));
    QVERIFY(editor->passwordStateLabel->text().isEmpty());
    keys.release();
    QTRY_COMPARE(editor->passwordStateLabel->text(), QString("Wrong password"));
    QVERIFY(!isOpen(editor));
    QCOMPARE(editor->textEdit->toPlainText(), stored);

    // Enter does not wait for a pause; an edit of the field takes the message away.
    setPasswordPause(editor, 60000);
    QTest::keyClick(editor->passwordEdit, Qt::Key_Backspace);
    QVERIFY(editor->passwordStateLabel->text().isEmpty());
    QTest::keyClick(editor->passwordEdit, 'd');
    QTest::keyClick(editor->passwordEdit, Qt::Key_Return);
    QTRY_VERIFY(isOpen(editor));
    QCOMPARE(keys.started(), 2);
    QCOMPARE(editor->textEdit->toPlainText(), QString("Sealed\nsecretword"));
    QVERIFY(!keys.onGuiThread());
    QVERIFY(prompt.shown.isEmpty());
}

void TestProtectedNotes::staleOpeningIsDropped_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("another note shown") << "switch";
    QTest::newRow("back on the note, field emptied") << "switch back";
    QTest::newRow("tree reloaded") << "reload";
    QTest::newRow("password typed on") << "type";
    QTest::newRow("window closed") << "close";
}

// What happens while a key is derived decides whether its result still counts: it is for the
// note, stored text and password it was asked for, and for a window that is still there.
void TestProtectedNotes::staleOpeningIsDropped()
{
    QFETCH(QString, meanwhile);
    SlowKeys keys(true);
    WindowWorkspace ws;
    ScriptedPrompt prompt;
    ws.start(databaseWithProtected(sealText("Sealed\nsecretword", "abcd")));
    ItemView* editor = ws.window->editor();
    keys.standIn(editor);
    setPasswordPause(editor, 60000);
    enterPassword(editor, "abcd");
    QTRY_COMPARE(keys.started(), 1);

    if (meanwhile == "switch" || meanwhile == "switch back")
        ws.select("Other#0");
    if (meanwhile == "switch back")
        ws.select("Sealed#0");
    if (meanwhile == "reload")
        ws.action("reloadAction")->trigger();
    if (meanwhile == "type")
        QTest::keyClick(editor->passwordEdit, 'x');
    keys.release();
    if (meanwhile == "close") {
        ws.close();
        QVERIFY(!Workspace::read(ws.path("db.xml")).contains("secretword"));
        return;
    }
    QTRY_COMPARE(keys.ended(), 1);
    waitForOpenings(editor);

    if (meanwhile == "switch") {
        QCOMPARE(ws.currentId(), QString("Other#0"));
        QCOMPARE(editor->textEdit->toPlainText(), QString("Other"));
        QVERIFY(editor->textEdit->isEnabled());
        ws.select("Sealed#0");
    }
    QCOMPARE(ws.currentId(), QString("Sealed#0"));
    QVERIFY(!isOpen(editor));
    QVERIFY(!editor->textEdit->toPlainText().contains("secretword"));
    // Not a wrong password: the answer is to a question no longer asked.
    QVERIFY(editor->passwordStateLabel->text().isEmpty());
    QCOMPARE(editor->passwordEdit->text(), QString(meanwhile == "type" ? "abcdx" : ""));
    QVERIFY(prompt.shown.isEmpty());
}

QTEST_MAIN(TestProtectedNotes)
#include "tst_protectednotes.moc"
