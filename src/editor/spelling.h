#pragma once

#include "outcome.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <memory>

class WorkerThread;

// One dictionary on disk: its name ("en_US") and its two files.
struct Dictionary {
    QString name;
    QString affPath;
    QString dicPath;
};

namespace spelling
{

// Where dictionaries are looked for: the folders of DICPATH, then "hunspell" and "myspell" in
// the user's and the system's data folders.
QStringList dictionaryFolders();
// Every dictionary in the folders, sorted by name; a name found twice counts in its first folder.
QList<Dictionary> findDictionaries(const QStringList& folders = dictionaryFolders());
// What is checked until the user chooses: the dictionary of the language the program shows
// (both of its languages when it shows its source texts) and English, each of the user's
// country (systemLocale, such as "en_GB") where there is one.
QStringList defaultChoice(const QList<Dictionary>& installed, const QString& shownLanguage,
                          const QString& systemLocale);
// The user's own words, in the user's configuration folder.
QString personalWordsPath();

} // namespace spelling

// The spelling of the program's notes: the dictionaries chosen, loaded off the GUI thread, the
// user's own words and the words ignored until the program ends. A word is right when any
// chosen dictionary knows it, so that languages mix in one note.
class Spelling : public QObject
{
    Q_OBJECT
public:
    struct Loaded;

    Spelling(QList<Dictionary> installed, QString personalWordsPath, QObject* parent = nullptr);
    // Waits for a running load.
    ~Spelling() override;

    const QList<Dictionary>& installed() const { return installedDictionaries; }
    QStringList chosen() const { return chosenNames; }
    bool isEnabled() const { return enabled; }
    // Both load what the choice needs in the background and tell changed() when it is ready.
    void setEnabled(bool on);
    void choose(const QStringList& names);

    // Whether words are checked now: spelling is on and a chosen dictionary is loaded.
    bool isChecking() const;
    bool isLoading() const;
    // Why no word is checked, for the menu; empty while words are checked.
    QString whyOff() const;

    bool isMisspelt(const QString& word);
    // At most the given number, the best first, from the dictionaries of the word's letters.
    QStringList suggestions(const QString& word, int most = 7);
    // Kept in the personal list; right from now on even when the list could not be written.
    Outcome addToPersonal(const QString& word);
    // Right until the program ends.
    void ignore(const QString& word);

    // Waits up to the time for a running load and takes its result; true when none runs.
    bool waitForLoad(int milliseconds);

signals:
    // What is misspelt may have changed: a load ended, the choice or a list of words changed.
    void changed();

private:
    void load();
    void takeLoaded(const QList<std::shared_ptr<Loaded>>& loaded, const QStringList& failed);
    QString normalized(const QString& word) const;

    QList<Dictionary> installedDictionaries;
    QString personalPath;
    QStringList chosenNames;
    bool enabled = true;
    QList<std::shared_ptr<Loaded>> active;
    // The chosen dictionaries that would not load.
    QStringList unloadable;
    bool loadWaiting = false;
    QSet<QString> personalWords;
    QSet<QString> ignoredWords;
    // What the dictionaries said of each word, since a word is asked about again and again.
    QHash<QString, bool> known;
    std::unique_ptr<WorkerThread> worker;
};
