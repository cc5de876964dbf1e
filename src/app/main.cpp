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
    {
        MainWindow window;
        closeOnQuitSignal(&window);
        window.show();
        app.exec();
    }
    prompt::setHandler(nullptr);
    return 0;
}
