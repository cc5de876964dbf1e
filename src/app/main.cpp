#include "mainwindow.h"
#include "quitsignal.h"
#include "translations.h"
#include "widgetprompt.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Names the folder of the window's state, whatever the program file is called.
    QApplication::setApplicationName("kestrelbook");
    loadTranslations(QLocale::system());
    WidgetPromptHandler boxes;
    prompt::setHandler(&boxes);
    int status = 0;
    {
        MainWindow window;
        // Its box has said which copy has the workspace; an empty window would only be in the
        // way.
        if (window.startOutcome() == Document::Start::AnotherCopyRuns) {
            status = 1;
        } else {
            closeOnQuitSignal(&window);
            window.show();
            app.exec();
        }
    }
    prompt::setHandler(nullptr);
    return status;
}
