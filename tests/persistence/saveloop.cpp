// Saves the tree of the workspace in its working directory over and over, one new version per
// save, until it is killed; prints each version once its save has returned. tst_saving kills
// it at random moments and checks what the database file holds.

#include "mainwindow.h"
#include "prompt.h"
#include "task.h"
#include "taskmodel.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

namespace
{

// No box is expected but the offer to recover after a kill, which is taken: one means the
// save went another way than the test assumes.
class NoBoxes : public prompt::Handler
{
public:
    bool show(const prompt::Box& box) override
    {
        if (box.title == "Recover unsaved changes")
            return true;
        std::fprintf(stderr, "box: %s | %s\n", qPrintable(box.title), qPrintable(box.text));
        std::exit(3);
    }
    QString openFileName(const prompt::OpenFileRequest&) override { std::exit(3); }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    NoBoxes noBoxes;
    prompt::setHandler(&noBoxes);

    MainWindow window;
    TaskData* note = itemsById.value("version");
    if (!window.taskModel()->isLoaded() || !note)
        return 2;
    int version = note->text.mid(1).toInt();

    // Ends by itself in case the test that started it is gone.
    QElapsedTimer running;
    running.start();
    while (running.elapsed() < 60000) {
        ++version;
        note->name = note->text = "v" + QString::number(version);
        note->changed = true;
        window.onSaveXml();
        std::printf("%d\n", version);
        std::fflush(stdout);
    }
    return 0;
}
