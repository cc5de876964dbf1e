#include "mainwindow.h"
#include "quitsignal.h"
#include "widgetprompt.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    WidgetPromptHandler boxes;
    prompt::setHandler(&boxes);
    {
        MainWindow window;
        closeOnQuitSignal(&window);
        window.show();
        app.exec();
    }
    prompt::setHandler(nullptr);
    return 0;
}
