/*
 * Builds the Spelling submenu around one Spelling object, which holds the state that the menu
 * shows. A click changes that object and then writes the choice to the settings file through
 * keep(); refresh() goes the other way and sets ticks, greying and the reason line from the
 * object, whenever it reports a change and each time the menu opens.
 */
#include "spellingmenu.h"

#include "itemview.h"
#include "spelling.h"
#include "translations.h"
#include "windowstate.h"

#include <QAction>
#include <QDebug>
#include <QLocale>
#include <QMenu>
#include <QSettings>

namespace
{

const QString group = QStringLiteral("spelling");

} // namespace

SpellingMenu::SpellingMenu(QMenu* editMenu, ItemView* editor, const QList<Dictionary>& installed,
                           QObject* parent)
    : QObject(parent)
{
    checker = new Spelling(installed, spelling::personalWordsPath(), this);
    QSettings state(windowstate::file(), QSettings::IniFormat);
    state.beginGroup(group);
    checker->setEnabled(state.value("enabled", true).toBool());
    // The default applies only while the key is missing: a kept empty list means the user unticked
    // every dictionary, and it stays empty.
    checker->choose(
        state.contains("dictionaries")
            ? state.value("dictionaries").toStringList()
            : spelling::defaultChoice(installed, installedLanguage(), QLocale::system().name()));
    editor->setSpelling(checker);

    editMenu->addSeparator();
    menu = editMenu->addMenu(tr("&Spelling"));
    menu->setObjectName("spellingMenu");
    menu->menuAction()->setObjectName("spellingMenuAction");
    onAction = menu->addAction(tr("&Check spelling"));
    onAction->setObjectName("spellingAction");
    onAction->setCheckable(true);
    // triggered comes from a click and not from setChecked(), so refresh() can set the ticks
    // without writing the settings again.
    connect(onAction, &QAction::triggered, this, [this](bool on) {
        checker->setEnabled(on);
        keep();
    });
    // Says why no word is marked; never clicked.
    stateAction = menu->addAction(QString());
    stateAction->setObjectName("spellingStateAction");
    stateAction->setEnabled(false);
    menu->addSeparator();
    for (const Dictionary& dictionary : installed) {
        QAction* entry = menu->addAction(dictionary.name);
        entry->setObjectName("dictionaryAction_" + dictionary.name);
        entry->setCheckable(true);
        entry->setData(dictionary.name);
        connect(entry, &QAction::triggered, this, [this] {
            QStringList chosen;
            // Qt has flipped the clicked entry's tick by now, so the ticks are the new choice:
            // with A and B ticked, a click on A leaves just B.
            for (const QAction* action : std::as_const(dictionaryActions)) {
                if (action->isChecked())
                    chosen << action->data().toString();
            }
            checker->choose(chosen);
            keep();
        });
        dictionaryActions << entry;
    }
    connect(checker, &Spelling::changed, this, &SpellingMenu::refresh);
    connect(menu, &QMenu::aboutToShow, this, &SpellingMenu::refresh);
    // The state was loaded before the signals were connected, so the first ticks are set here.
    refresh();
}

void SpellingMenu::refresh()
{
    // Without dictionaries the entry is grey and unticked, but the kept "enabled" value stays as
    // it was.
    onAction->setEnabled(!checker->installed().isEmpty());
    onAction->setChecked(checker->isEnabled() && !checker->installed().isEmpty());
    const QString why = checker->whyOff();
    stateAction->setText(why);
    stateAction->setVisible(!why.isEmpty());
    for (QAction* entry : std::as_const(dictionaryActions)) {
        entry->setChecked(checker->chosen().contains(entry->data().toString()));
        // Entries keep their ticks while checking is off, so the choice still shows.
        entry->setEnabled(checker->isEnabled());
    }
}

void SpellingMenu::keep() const
{
    QSettings state(windowstate::file(), QSettings::IniFormat);
    state.beginGroup(group);
    state.setValue("enabled", checker->isEnabled());
    state.setValue("dictionaries", checker->chosen());
    state.endGroup();
    // Writes now instead of later, so that status() can tell of a failed write.
    state.sync();
    if (state.status() != QSettings::NoError)
        qWarning().noquote() << "could not keep the choice of spelling in" << windowstate::file();
}
