#include "windowfixture.h"

#include <QImage>
#include <QTest>

namespace
{

// Answers the file dialog of the export with a path and the kind of file chosen.
class ExportPrompt : public ScriptedPrompt
{
public:
    prompt::SaveFileAnswer saveFileName(const prompt::SaveFileRequest& request) override
    {
        asked.append(request);
        if (saveAnswers.isEmpty())
            return {};
        const auto [path, kind] = saveAnswers.takeFirst();
        return {path, request.filters.value(kind)};
    }

    QList<prompt::SaveFileRequest> asked;
    QList<QPair<QString, int>> saveAnswers; // the path and the filter's place in the list
};

const QByteArray database = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<task name="root">
    <task name="Trip" id="Trip" flags="5" view="md" text="Trip&#10;See ![image](Trip/img0.png)">
        <task name="Day one" id="Day_one" flags="5" text="Day one&#10;Walk"/>
        <link with="Shared"/>
    </task>
    <task name="Shared" id="Shared" flags="5" text="Shared&#10;in two places"/>
</task>
)xml";

} // namespace

class TestWindowExport : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    }

    // The whole tree as a web page, then a branch as a Markdown folder, the dialog opening
    // where the last export went.
    void exportFromTheWindow()
    {
        WindowWorkspace ws;
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QDir().mkpath(ws.path("img/Trip"));
        QVERIFY(picture.save(ws.path("img/Trip/img0.png")));
        ws.start(database);
        ExportPrompt prompt;
        QDir().mkpath(ws.path("out"));

        prompt.saveAnswers = {
            {ws.path("out/page"), 0}, {ws.path("out/trip"), 2}, {ws.path("out/book.pdf"), 1}};
        ws.action("exportAction")->trigger();
        const QByteArray page = Workspace::read(ws.path("out/page.html"));
        for (const char* title : {">Trip</h1>", ">Day one</h2>", ">Shared</h1>"})
            QVERIFY2(page.contains(title), title);
        QVERIFY(page.contains("data:image/png;base64,"));
        QCOMPARE(prompt.lines(),
                 QStringList{"other | Export | Notes exported to " +
                             QDir::toNativeSeparators(ws.path("out/page.html")) + ": 3."});

        ws.select("Trip#1");
        ws.action("exportBranchAction")->trigger();
        QCOMPARE(prompt.asked.size(), 2);
        QCOMPARE(QDir(prompt.asked[1].dir).canonicalPath(), QDir(ws.path("out")).canonicalPath());
        // The clone whose note stands in full outside the branch stands in full inside it.
        QCOMPARE(QDir(ws.path("out/trip")).entryList(QDir::Files, QDir::Name),
                 (QStringList{"Trip.md", "img0.png", "kestrelbook-folder.json"}));
        QCOMPARE(QDir(ws.path("out/trip/Trip")).entryList(QDir::Files, QDir::Name),
                 (QStringList{"Day one.md", "Shared.md"}));

        // A PDF, laid out off the GUI thread too.
        ws.action("exportAction")->trigger();
        QVERIFY(Workspace::read(ws.path("out/book.pdf")).startsWith("%PDF-"));

        // A folder that holds files is left as it is.
        prompt.shown.clear();
        prompt.saveAnswers = {{ws.path("out/trip"), 2}};
        ws.action("exportAction")->trigger();
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(prompt.shown[0].icon, prompt::Icon::Warning);
        QVERIFY(!QFile::exists(ws.path("out/trip/Time log.md")));
        QVERIFY(QFile::exists(ws.path("out/trip/Trip.md")));
    }
};

QTEST_MAIN(TestWindowExport)
#include "tst_windowexport.moc"
