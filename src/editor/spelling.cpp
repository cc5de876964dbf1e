/*
 * Decides whether words are spelt right, using Hunspell dictionaries, a personal word list and
 * words ignored while the object lives. load turns the chosen names into dictionaries: if the
 * process-wide cache has them all they are taken at once, otherwise a worker thread loads them.
 * takeLoaded then swaps them in, drops remembered answers and emits changed. The cache's map has a
 * lock, but the lookups use the active dictionaries and word sets without one, so they must stay
 * on one thread.
 */
#include "spelling.h"

#include "filewriter.h"
#include "workerthread.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>

#include <hunspell.hxx>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

#if __has_include(<iconv.h>)
#include <iconv.h>
// Chooses between two sets of members in Charset, so a change in one branch usually needs its
// match in the other.
#define KBK_HAVE_ICONV 1
#endif

namespace
{

// Converts between the program's text and a dictionary's own character set, which need not be
// UTF-8 (older Russian dictionaries are KOI8-R).
class Charset
{
public:
    explicit Charset(const std::string& name)
    {
        const QByteArray upper = QByteArray::fromStdString(name).toUpper();
        utf8 = upper == "UTF-8" || upper == "UTF8";
        if (utf8)
            return;
        // Hunspell's name of the Windows code pages is not iconv's.
        QByteArray system = upper;
        // MICROSOFT-CP1251 becomes CP1251; the prefix is 10 characters long.
        if (system.startsWith("MICROSOFT-"))
            system = system.mid(10);
#ifdef KBK_HAVE_ICONV
        // iconv_open takes the target set first. An unknown name yields the invalid handle, which
        // isValid reports.
        toDictionary = iconv_open(system.constData(), "UTF-8");
        fromDictionary = iconv_open("UTF-8", system.constData());
#else
        encoder = QStringEncoder(system.constData());
        decoder = QStringDecoder(system.constData());
#endif
    }
    ~Charset()
    {
#ifdef KBK_HAVE_ICONV
        if (toDictionary != invalid())
            iconv_close(toDictionary);
        if (fromDictionary != invalid())
            iconv_close(fromDictionary);
#endif
    }
    // The converters are owned handles: a copy would close them a second time.
    Charset(const Charset&) = delete;
    Charset& operator=(const Charset&) = delete;

    bool isValid() const
    {
#ifdef KBK_HAVE_ICONV
        return utf8 || (toDictionary != invalid() && fromDictionary != invalid());
#else
        return utf8 || (encoder.isValid() && decoder.isValid());
#endif
    }

    // Nothing when the dictionary's set has no place for a character of the text.
    std::optional<std::string> encode(const QString& text)
    {
        if (utf8)
            return text.toStdString();
#ifdef KBK_HAVE_ICONV
        return convert(toDictionary, text.toUtf8());
#else
        const QByteArray bytes = encoder.encode(text);
        if (encoder.hasError()) {
            // The encoder is kept for later words, so the error of this one must not carry over.
            encoder.resetState();
            return std::nullopt;
        }
        return bytes.toStdString();
#endif
    }

    QString decode(const std::string& bytes)
    {
        if (utf8)
            return QString::fromStdString(bytes);
#ifdef KBK_HAVE_ICONV
        const std::optional<std::string> converted =
            convert(fromDictionary, QByteArray::fromStdString(bytes));
        return converted ? QString::fromStdString(*converted) : QString();
#else
        return decoder.decode(QByteArray::fromStdString(bytes));
#endif
    }

private:
#ifdef KBK_HAVE_ICONV
    static iconv_t invalid()
    {
        return reinterpret_cast<iconv_t>(-1);
    }

    static std::optional<std::string> convert(iconv_t converter, QByteArray from)
    {
        // Room for four bytes out for each byte in, plus 4: an input of 5 bytes gets 24.
        std::string to(size_t(from.size()) * 4 + 4, '\0');
        char* in = from.data();
        size_t inLeft = size_t(from.size());
        char* out = to.data();
        size_t outLeft = to.size();
        // Puts the converter back into its initial state, as an earlier conversion may have
        // stopped halfway.
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        if (iconv(converter, &in, &inLeft, &out, &outLeft) == size_t(-1))
            return std::nullopt;
        // outLeft counts the bytes not written, so this cuts off the unused tail.
        to.resize(to.size() - outLeft);
        return to;
    }

    iconv_t toDictionary = invalid();
    iconv_t fromDictionary = invalid();
#else
    QStringEncoder encoder;
    QStringDecoder decoder;
#endif
    bool utf8 = true;
};

// The script of a dictionary's letters, read from the letters it tries in its suggestions.
QChar::Script scriptOfTryLine(const QString& letters)
{
    for (const QChar c : letters) {
        if (c.isLetter())
            return c.script();
    }
    return QChar::Script_Unknown;
}

// The first letter decides, whatever follows it: "'tis" counts as Latin, while "42" has no letter
// and gives Script_Unknown.
QChar::Script scriptOfWord(const QString& word)
{
    for (const QChar c : word) {
        if (c.isLetter())
            return c.script();
    }
    return QChar::Script_Unknown;
}

// Where nothingAt reports nothing, the list is empty and failed stays false; only an unsuccessful
// read sets it. addToPersonal depends on the difference, as it must not replace a list that it
// could not read.
QStringList readWordList(const QString& path, bool* failed)
{
    *failed = false;
    if (filewriter::nothingAt(path))
        return {};
    const filewriter::Contents contents = filewriter::readWhole(path);
    if (!contents.ok) {
        *failed = true;
        return {};
    }
    QStringList words;
    for (const QString& line : QString::fromUtf8(contents.bytes).split('\n')) {
        // Trimming also removes the carriage return of a file with Windows line ends.
        const QString word = line.trimmed();
        if (!word.isEmpty())
            words.append(word);
    }
    return words;
}

} // namespace

// What belongs to one dictionary. Hunspell works on bytes in the dictionary's own character set,
// so words go in through charset and suggestions come back through it.
struct Spelling::Loaded {
    QString name;
    std::unique_ptr<Hunspell> hunspell;
    std::unique_ptr<Charset> charset;
    QChar::Script script = QChar::Script_Unknown;

    bool spell(const QString& word)
    {
        const std::optional<std::string> bytes = charset->encode(word);
        // A word that cannot be written in the dictionary's set counts as wrong here without
        // asking Hunspell; another dictionary may still accept it.
        return bytes && hunspell->spell(*bytes);
    }
    QStringList suggest(const QString& word)
    {
        QStringList result;
        const std::optional<std::string> bytes = charset->encode(word);
        if (!bytes)
            return result;
        for (const std::string& suggestion : hunspell->suggest(*bytes))
            result.append(charset->decode(suggestion));
        return result;
    }
};

namespace
{

using Loaded = Spelling::Loaded;

// A dictionary takes a second or more to load: once loaded, it stays for every later choice
// and every window of the process. Only the GUI thread checks words with them.
std::mutex& cacheLock()
{
    // A local static is built on first use, and the language guards that against two threads
    // arriving together.
    static std::mutex lock;
    return lock;
}

std::map<QString, std::shared_ptr<Loaded>>& cache()
{
    static std::map<QString, std::shared_ptr<Loaded>> loaded;
    return loaded;
}

QString cacheKey(const Dictionary& dictionary)
{
    // Keyed by both paths rather than the name, since different folders may hold dictionaries of
    // the same name.
    return dictionary.affPath + '\n' + dictionary.dicPath;
}

std::shared_ptr<Loaded> cached(const Dictionary& dictionary)
{
    const std::lock_guard<std::mutex> lock(cacheLock());
    const auto found = cache().find(cacheKey(dictionary));
    // The returned shared pointer is a copy and stays usable after the lock is released.
    return found == cache().end() ? nullptr : found->second;
}

QString tryLine(const QString& affPath, Charset& charset)
{
    QFile aff(affPath);
    if (!aff.open(QIODevice::ReadOnly))
        return {};
    while (!aff.atEnd()) {
        const QByteArray line = aff.readLine(4096).trimmed();
        // The letters are stored in the dictionary's own set, so they must be decoded before their
        // script can be told.
        if (line.startsWith("TRY "))
            return charset.decode(line.mid(4).toStdString());
    }
    // Without a TRY line the script ends up as Script_Unknown, and for a word with letters
    // isMisspelt asks this dictionary only in its second pass.
    return {};
}

// Runs on the worker.
std::shared_ptr<Loaded> loadDictionary(const Dictionary& dictionary)
{
    // Looked up again here, because another window may have finished loading it since load found
    // it absent.
    if (std::shared_ptr<Loaded> found = cached(dictionary))
        return found;
    // Hunspell's constructor returns no status, so unreadable files are turned away before it
    // runs.
    if (!QFileInfo(dictionary.affPath).isReadable() || !QFileInfo(dictionary.dicPath).isReadable())
        return nullptr;
    auto loaded = std::make_shared<Loaded>();
    loaded->name = dictionary.name;
    loaded->hunspell =
        std::make_unique<Hunspell>(QFile::encodeName(dictionary.affPath).constData(),
                                   QFile::encodeName(dictionary.dicPath).constData());
    loaded->charset = std::make_unique<Charset>(loaded->hunspell->get_dict_encoding());
    if (!loaded->charset->isValid()) {
        qWarning().noquote() << "the dictionary" << dictionary.name << "is in a character set"
                             << QString::fromStdString(loaded->hunspell->get_dict_encoding())
                             << "that cannot be read";
        return nullptr;
    }
    // Needs a valid charset, hence after the check above.
    loaded->script = scriptOfTryLine(tryLine(dictionary.affPath, *loaded->charset));
    const std::lock_guard<std::mutex> lock(cacheLock());
    // If another thread stored the same dictionary meanwhile, emplace keeps that entry and returns
    // it, so the windows still share a single one and this copy is dropped.
    return cache().emplace(cacheKey(dictionary), loaded).first->second;
}

} // namespace

namespace spelling
{

QStringList dictionaryFolders()
{
    // DICPATH comes first, which gives its folders precedence in findDictionaries.
    QStringList folders =
        qEnvironmentVariable("DICPATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    for (const QString& data :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        folders << data + "/hunspell" << data + "/myspell" << data + "/myspell/dicts";
    }
    return folders;
}

QList<Dictionary> findDictionaries(const QStringList& folders)
{
    QList<Dictionary> found;
    QSet<QString> names;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        for (const QFileInfo& aff : dir.entryInfoList({"*.aff"}, QDir::Files | QDir::Readable)) {
            const QString name = aff.completeBaseName();
            const QString dic = dir.filePath(name + ".dic");
            // The first folder with a complete pair wins the name. An .aff without a readable .dic
            // does not claim it, so a later folder can still supply the pair.
            if (names.contains(name) || !QFileInfo(dic).isReadable())
                continue;
            names.insert(name);
            found.append({name, aff.absoluteFilePath(), QFileInfo(dic).absoluteFilePath()});
        }
    }
    std::sort(found.begin(), found.end(),
              [](const Dictionary& a, const Dictionary& b) { return a.name < b.name; });
    return found;
}

// Picks at most one dictionary for each wanted language. With en_GB and en_US installed, no shown
// language and the locale en_GB, "ru" finds nothing and "en" tries en_GB first, giving just en_GB;
// with the locale de_DE it gives en_US, the main locale of "en".
QStringList defaultChoice(const QList<Dictionary>& installed, const QString& shownLanguage,
                          const QString& systemLocale)
{
    // Without a translation the program shows its source texts, in Russian and English.
    QStringList wanted =
        shownLanguage.isEmpty() ? QStringList{"ru", "en"} : QStringList{shownLanguage, "en"};
    // A shown language of "en" would otherwise be listed twice.
    wanted.removeDuplicates();
    QStringList choice;
    for (const QString& language : wanted) {
        // The user's own country first, then the language's main one, then any.
        QStringList preferred;
        if (systemLocale.startsWith(language + '_'))
            preferred << systemLocale;
        preferred << QLocale(language).name() << language;
        QString pick;
        for (const QString& name : preferred) {
            const bool found = std::any_of(installed.begin(), installed.end(),
                                           [&](const Dictionary& d) { return d.name == name; });
            if (pick.isEmpty() && found)
                pick = name;
        }
        // Only reached with an empty pick when no preferred name is installed; the first match in
        // the order of the list is then taken.
        for (const Dictionary& dictionary : installed) {
            if (pick.isEmpty() && (dictionary.name.startsWith(language + '_') ||
                                   dictionary.name.startsWith(language + '-')))
                pick = dictionary.name;
        }
        if (!pick.isEmpty() && !choice.contains(pick))
            choice << pick;
    }
    return choice;
}

QString personalWordsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/words.txt";
}

} // namespace spelling

Spelling::Spelling(QList<Dictionary> installed, QString personalWordsPath, QObject* parent)
    : QObject(parent), installedDictionaries(std::move(installed)),
      personalPath(std::move(personalWordsPath)), worker(std::make_unique<WorkerThread>())
{
    bool failed = false;
    // Uses the member, as the parameter has been moved from. An unreadable list is only logged,
    // and the personal words start out empty.
    const QStringList words = readWordList(personalPath, &failed);
    if (failed)
        qWarning().noquote() << "could not read the personal word list" << personalPath;
    personalWords = QSet<QString>(words.begin(), words.end());
}

// Defined where WorkerThread is a complete type, which deleting it requires.
Spelling::~Spelling() = default;

void Spelling::setEnabled(bool on)
{
    if (enabled == on)
        return;
    enabled = on;
    // With everything cached, load has already emitted changed through takeLoaded. The emit below
    // also covers switching off, and a load that is still running.
    if (enabled)
        load();
    emit changed();
}

void Spelling::choose(const QStringList& names)
{
    chosenNames = names;
    chosenNames.removeDuplicates();
    // While spelling is off only the names are kept; setEnabled loads them when it is switched on.
    if (enabled)
        load();
}

bool Spelling::isChecking() const
{
    // During a first load active is still empty, so nothing is marked. During a later one the
    // previous dictionaries go on answering until takeLoaded replaces them.
    return enabled && !active.isEmpty();
}

bool Spelling::isLoading() const
{
    return worker->running();
}

QString Spelling::whyOff() const
{
    if (installedDictionaries.isEmpty())
        return tr("Spelling is off: no dictionary is installed.");
    if (!enabled)
        return tr("Spelling is turned off.");
    if (isChecking())
        return {};
    // Asked before unloadable, which keeps the names from the previous load until the new one
    // ends.
    if (isLoading())
        return tr("The dictionaries are loading…");
    if (!unloadable.isEmpty())
        return tr("Spelling is off: the dictionaries %1 could not be loaded.")
            .arg(unloadable.join(", "));
    return tr("Spelling is off: no dictionary is chosen.");
}

void Spelling::load()
{
    // One load runs at a time. Requests made meanwhile only raise the flag, so several of them
    // lead to a single new load with the latest names.
    if (worker->running()) {
        loadWaiting = true;
        return;
    }
    QList<Dictionary> wanted;
    for (const QString& name : chosenNames) {
        for (const Dictionary& dictionary : installedDictionaries) {
            // The order of the choice is kept, and a name that is not installed is passed over.
            if (dictionary.name == name)
                wanted.append(dictionary);
        }
    }
    // Loaded before, by this window or another: no wait.
    QList<std::shared_ptr<Loaded>> ready;
    for (const Dictionary& dictionary : wanted) {
        if (std::shared_ptr<Loaded> found = cached(dictionary))
            ready.append(found);
    }
    // An empty choice also ends here, 0 being equal to 0: takeLoaded gets an empty list and
    // checking stops.
    if (ready.size() == wanted.size()) {
        takeLoaded(ready, {});
        return;
    }
    struct Result {
        QList<std::shared_ptr<Loaded>> loaded;
        QStringList failed;
    };
    // Shared by both functions below, so it outlives this call. The worker writes to it and to
    // copies, not to members of this object.
    auto result = std::make_shared<Result>();
    worker->start(
        [wanted, result] {
            for (const Dictionary& dictionary : wanted) {
                if (std::shared_ptr<Loaded> loaded = loadDictionary(dictionary))
                    result->loaded.append(loaded);
                else
                    result->failed.append(dictionary.name);
            }
        },
        [this, result] {
            // The choice changed meanwhile: what it wants now is loaded instead.
            if (std::exchange(loadWaiting, false)) {
                // The exchange has lowered the flag, so the end of this new load is not mistaken
                // for another waiting choice. Dictionaries from the dropped result remain in the
                // cache.
                load();
                return;
            }
            takeLoaded(result->loaded, result->failed);
        });
}

void Spelling::takeLoaded(const QList<std::shared_ptr<Loaded>>& loaded, const QStringList& failed)
{
    active = loaded;
    unloadable = failed;
    // Remembered answers came from the previous set of dictionaries and may be wrong for this one.
    known.clear();
    emit changed();
}

bool Spelling::waitForLoad(int milliseconds)
{
    // The limit applies to each load separately: when a waiting choice starts a second one, that
    // gets the full time again.
    while (worker->running()) {
        if (!worker->waitForEnd(milliseconds))
            return false;
        // A waiting choice starts the next load from here.
        worker->collect();
    }
    return true;
}

QString Spelling::normalized(const QString& word) const
{
    QString result = word;
    // Turns the typographic apostrophe into the plain one. Checking, suggesting, adding and
    // ignoring all pass through here, so a word added with one form is recognised in the other.
    result.replace(QChar(0x2019), QChar('\''));
    return result;
}

bool Spelling::isMisspelt(const QString& word)
{
    if (!isChecking())
        return false;
    const QString plain = normalized(word);
    const QString lower = plain.toLower();
    // A stored "kde" also accepts "Kde" and "KDE", but a stored "KDE" does not accept "kde". These
    // sets are asked before known, so adding or ignoring a word needs no clearing of remembered
    // answers.
    if (personalWords.contains(plain) || personalWords.contains(lower) ||
        ignoredWords.contains(plain) || ignoredWords.contains(lower))
        return false;
    const auto found = known.constFind(plain);
    if (found != known.constEnd())
        return !found.value();
    // A dictionary of the word's letters first: another one takes long to say no.
    const QChar::Script script = scriptOfWord(plain);
    bool right = false;
    // The first pass asks dictionaries of the word's script, the second the others, and none is
    // asked once one has accepted the word.
    for (const bool sameScript : {true, false}) {
        for (const std::shared_ptr<Loaded>& dictionary : std::as_const(active)) {
            if (!right && (dictionary->script == script) == sameScript)
                right = dictionary->spell(plain);
        }
    }
    // A note of a million words holds far fewer different ones; a bound keeps odd texts small.
    if (known.size() > 200000)
        known.clear();
    // Kept with its capitals, since a dictionary may accept "Paris" and reject "paris".
    known.insert(plain, right);
    return !right;
}

QStringList Spelling::suggestions(const QString& word, int most)
{
    const QString plain = normalized(word);
    // Asking a dictionary of other letters costs a long time and gives nothing.
    const QChar::Script script = scriptOfWord(plain);
    QList<std::shared_ptr<Loaded>> asked;
    for (const std::shared_ptr<Loaded>& dictionary : std::as_const(active)) {
        if (dictionary->script == script)
            asked.append(dictionary);
    }
    // When no dictionary shares the word's script, all active ones are asked after all.
    if (asked.isEmpty())
        asked = active;
    QStringList result;
    for (const std::shared_ptr<Loaded>& dictionary : std::as_const(asked)) {
        for (const QString& suggestion : dictionary->suggest(plain)) {
            // Earlier dictionaries fill the list first: with most at 5 and four suggestions from
            // the first, the second adds only one. Empty strings come from suggestions that could
            // not be decoded.
            if (result.size() < most && !suggestion.isEmpty() && !result.contains(suggestion))
                result.append(suggestion);
        }
    }
    return result;
}

Outcome Spelling::addToPersonal(const QString& word)
{
    const QString plain = normalized(word);
    // Accepted in memory before any file work, so the word counts as right even when reading or
    // writing fails below.
    personalWords.insert(plain);
    emit changed();
    // Another copy of the program may have added words since this one read the list.
    bool failed = false;
    QStringList words = readWordList(personalPath, &failed);
    if (failed)
        return Outcome::failure(
            tr("\"%1\" counts as right until the program ends, but your word list %2 could not "
               "be read, so it was left as it is.")
                .arg(plain, QDir::toNativeSeparators(personalPath)));
    if (words.contains(plain))
        return Outcome::success();
    words.append(plain);
    // Takes over what other copies of the program have added to the file.
    for (const QString& other : std::as_const(words))
        personalWords.insert(other);
    QDir().mkpath(QFileInfo(personalPath).path());
    // The whole list is rewritten, which is why it was read afresh above: the set in memory may
    // lack words that others have stored.
    const filewriter::Result written =
        filewriter::replaceFile(personalPath, (words.join('\n') + '\n').toUtf8());
    if (!written.ok)
        return Outcome::failure(tr("\"%1\" counts as right until the program ends, but could "
                                   "not be kept in your word list %2.")
                                    .arg(plain, QDir::toNativeSeparators(personalPath)),
                                written.text());
    return Outcome::success();
}

void Spelling::ignore(const QString& word)
{
    // Kept in memory only; the personal list on disk is not touched.
    ignoredWords.insert(normalized(word));
    emit changed();
}
