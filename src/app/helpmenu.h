#pragma once

#include <QList>
#include <QString>

class MainWindow;
class QDialog;
class QMenuBar;
class QWidget;

// The Help menu: a window of the keys, the welcome notes, and About.
namespace help
{

// Adds the menu to the bar with its three entries; About runs the window's onAbout.
void addMenu(MainWindow* window, QMenuBar* bar);

struct KeyRow {
    QString command;
    QString keys;
};

// One row for each of the window's actions that has keys, in the order of the menus and then
// of the other actions; read from the actions themselves, so that a key given or changed
// anywhere shows here.
QList<KeyRow> keyRows(const QWidget* window);

// Shows the keys in a window of their own beside the main window, made anew each time.
QDialog* showKeys(QWidget* window);

// Goes to the welcome note when the window's tree holds one; otherwise shows the welcome
// notes in the program's language, read-only, in a window of their own, and returns it.
QDialog* showWelcomeNotes(MainWindow* window);

} // namespace help
