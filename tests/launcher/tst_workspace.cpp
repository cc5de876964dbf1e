/*
 * Tests workspace::prepare(), which makes a workspace folder from a template, takes an existing
 * workspace as it is, or refuses. The tests work in a temporary folder and compare contents() from
 * before and after, so a changed, added or lost file shows up.
 */
#include "workspace.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// The macro has to be a string literal, as it is joined with "/en" when compiled.
const QString welcome = KBK_WELCOME_DIR "/en";

// Every file below the folder with its bytes, by relative path.
QMap<QString, QByteArray> contents(const QString& folder)
{
    // Sorted by path, so two folders compare equal whatever order the files are found in. Only
    // files are listed: an empty folder leaves no trace here.
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        files.insert(QDir(folder).relativeFilePath(path), file.readAll());
    }
    return files;
}

void write(const QString& path, const QByteArray& bytes)
{
    // A failed check returns only from this helper; the calling test is marked as failed but runs
    // on.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestWorkspace : public QObject
{
    Q_OBJECT
private slots:
    void createsFromTemplate_data();
    void createsFromTemplate();
    void reusesWithoutTouching();
    void refusesFolderThatIsNoWorkspace_data();
    void refusesFolderThatIsNoWorkspace();
    void missingTemplateCreatesNothing();
};

void TestWorkspace::createsFromTemplate_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("existsEmpty");
    QTest::newRow("new, below folders that do not exist yet") << "a/b/kestrelbook" << false;
    QTest::newRow("existing empty folder") << "kestrelbook" << true;
}

void TestWorkspace::createsFromTemplate()
{
    QFETCH(QString, folder);
    QFETCH(bool, existsEmpty);
    QTemporaryDir dir;
    const QString target = dir.filePath(folder);
    // Otherwise prepare() has to make the folder and its missing parents itself.
    if (existsEmpty)
        QVERIFY(QDir().mkpath(target));

    QString message;
    QCOMPARE(workspace::prepare(target, welcome, &message), workspace::Outcome::Created);
    QVERIFY2(message.isEmpty(), qPrintable(message));
    const auto files = contents(target);
    QCOMPARE(files, contents(welcome));
    // Guards the comparison above, which two empty folders would pass as well.
    QVERIFY(files.contains("kbk.ini"));
    // The copies must be writable even where the template's files are read-only.
    for (const QString& name : files.keys())
        QVERIFY2(QFileInfo(target + "/" + name).isWritable(), qPrintable(name));
    // Nothing of the copy under construction is left beside the workspace.
    QCOMPARE(QDir(QFileInfo(target).path())
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QFileInfo(target).fileName()});
}

void TestWorkspace::reusesWithoutTouching()
{
    QTemporaryDir dir;
    const QString target = dir.filePath("ws");
    QString message;
    QCOMPARE(workspace::prepare(target, welcome, &message), workspace::Outcome::Created);
    write(target + "/notes.xml", "<task name=\"mine\"/>\n");
    // A file and a folder the user has removed must stay away: reusing does not fill up from the
    // template.
    QVERIFY(QFile::remove(target + "/sync.bat"));
    QVERIFY(QDir(target + "/img").removeRecursively());
    const auto before = contents(target);

    QCOMPARE(workspace::prepare(target, welcome, &message), workspace::Outcome::Reused);
    QCOMPARE(contents(target), before);
    // Checked by itself because contents() would not show an img folder that came back empty.
    QVERIFY(!QFileInfo::exists(target + "/img"));
}

void TestWorkspace::refusesFolderThatIsNoWorkspace_data()
{
    QTest::addColumn<bool>("asFile");
    QTest::newRow("folder with other files") << false;
    QTest::newRow("a file") << true;
}

void TestWorkspace::refusesFolderThatIsNoWorkspace()
{
    QFETCH(bool, asFile);
    QTemporaryDir dir;
    const QString target = dir.filePath("ws");
    if (asFile) {
        write(target, "not a folder");
    } else {
        QVERIFY(QDir().mkpath(target));
        // A notes.xml alone does not make the folder a workspace.
        write(target + "/notes.xml", "someone else's file");
    }
    // Taken from the parent folder, so that anything left beside the target is noticed too.
    const auto before = contents(dir.path());

    QString message;
    QCOMPARE(workspace::prepare(target, welcome, &message), workspace::Outcome::Failed);
    QVERIFY2(message.startsWith(target + " "), qPrintable(message));
    QCOMPARE(contents(dir.path()), before);
}

void TestWorkspace::missingTemplateCreatesNothing()
{
    QTemporaryDir dir;
    QString message;
    QCOMPARE(workspace::prepare(dir.filePath("ws"), dir.filePath("none"), &message),
             workspace::Outcome::Failed);
    // The reason has to name the missing template, and not even a hidden file may be left behind.
    QVERIFY(message.contains("missing"));
    QVERIFY(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

// No widgets are used, so the test runs without a display.
QTEST_GUILESS_MAIN(TestWorkspace)
#include "tst_workspace.moc"
