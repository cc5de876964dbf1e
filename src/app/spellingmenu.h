#pragma once

#include "spelling.h"

#include <QObject>

class ItemView;
class QAction;
class QMenu;

// Edit > Spelling: turns the checking on and off and chooses the dictionaries; the choice is
// kept with the window's state, for every workspace. Without a dictionary it says why spelling
// is off.
class SpellingMenu : public QObject
{
    Q_OBJECT
public:
    // Makes the program's spelling with the installed dictionaries from the kept choice (at
    // first the default one), hands it to the editor and adds the submenu to the menu.
    SpellingMenu(QMenu* editMenu, ItemView* editor, const QList<Dictionary>& installed,
                 QObject* parent);

    Spelling* spelling() const { return checker; }

private:
    void refresh();
    void keep() const;

    Spelling* checker = nullptr;
    QMenu* menu = nullptr;
    QAction* onAction = nullptr;
    QAction* stateAction = nullptr;
    QList<QAction*> dictionaryActions;
};
