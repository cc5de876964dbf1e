#include "safefilenames.h"

namespace convert
{

namespace
{

// Room for " (999)" and an extension within the 255 bytes that Linux and macOS allow, with
// some left for the paths of Windows.
constexpr int stemBytes = 120;

bool isReservedOnWindows(const QString& stem)
{
    // The device names are reserved with any extension, and with trailing blanks.
    const qsizetype dot = stem.indexOf('.');
    const QStringView base = QStringView(stem).left(dot < 0 ? stem.size() : dot).trimmed();
    if (base.size() < 3 || base.size() > 7)
        return false;
    const QString upper = base.toString().toUpper();
    static const QStringList devices{"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    if (devices.contains(upper))
        return true;
    if (upper.size() == 4 && (upper.startsWith("COM") || upper.startsWith("LPT"))) {
        const QChar digit = upper.at(3);
        return (digit >= '0' && digit <= '9') || digit == QChar(0xB9) || digit == QChar(0xB2) ||
               digit == QChar(0xB3);
    }
    return false;
}

QString withoutTrailingDotsAndBlanks(QString name)
{
    while (!name.isEmpty() && (name.back() == '.' || name.back().isSpace()))
        name.chop(1);
    return name;
}

// Cuts at a character's boundary so that the UTF-8 form fits.
QString cutToBytes(const QString& name, int bytes)
{
    // Each UTF-16 unit takes at most three bytes (a pair, four for two units).
    if (name.size() * 3 <= bytes || name.toUtf8().size() <= bytes)
        return name;
    QString result;
    int used = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const bool pair = name.at(i).isHighSurrogate() && i + 1 < name.size();
        const QString character = name.mid(i, pair ? 2 : 1);
        const int size = int(character.toUtf8().size());
        if (used + size > bytes)
            break;
        result += character;
        used += size;
        if (pair)
            ++i;
    }
    return result;
}

QString compareKey(const QString& name)
{
    // Most titles are plain ASCII, whose composed form is itself: only the case to fold.
    bool ascii = true;
    for (const QChar c : name)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        return name.toLower();
    return name.normalized(QString::NormalizationForm_C).toCaseFolded();
}

QString numbered(const QString& stem, int number)
{
    return number == 1 ? stem : QStringLiteral("%1 (%2)").arg(stem).arg(number);
}

} // namespace

QString safeFileStem(const QString& title)
{
    QString name = title;
    for (QChar& c : name) {
        switch (c.unicode()) {
        case '/':
        case '\\':
        case ':':
        case '*':
        case '?':
        case '"':
        case '<':
        case '>':
        case '|':
        case 0x7f:
            c = '_';
            break;
        default:
            if (c.unicode() < 0x20)
                c = '_';
        }
    }
    name = withoutTrailingDotsAndBlanks(cutToBytes(name.trimmed(), stemBytes));
    if (name.isEmpty())
        return QStringLiteral("Untitled");
    if (isReservedOnWindows(name))
        name += '_';
    return name;
}

FolderNames::FolderNames(const QStringList& taken)
{
    for (const QString& name : taken)
        take(name);
}

QString FolderNames::takeStem(const QString& title, const QString& extension)
{
    const QString stem = safeFileStem(title);
    const QString stemKey = compareKey(stem);
    const QString extensionKey = compareKey(extension);
    // The number and its brackets fold to themselves, so the key of a numbered name is the
    // numbered key: one folding per note however many numbers are tried.
    for (int number = 1;; ++number) {
        QString key = numbered(stemKey, number);
        const QString withExtension = key + extensionKey;
        if (!names.contains(key) && !names.contains(withExtension)) {
            names.insert(std::move(key));
            names.insert(withExtension);
            return numbered(stem, number);
        }
    }
}

QString FolderNames::takeFileName(const QString& name)
{
    const qsizetype dot = name.lastIndexOf('.');
    const QString extension = dot > 0 ? safeFileStem(name.mid(dot)) : QString();
    const QString stem = safeFileStem(dot > 0 ? name.left(dot) : name);
    const QString suffix = extension.startsWith('.') ? extension : QString();
    for (int number = 1;; ++number) {
        const QString candidate = numbered(stem, number) + suffix;
        if (isFree(candidate)) {
            take(candidate);
            return candidate;
        }
    }
}

bool FolderNames::isFree(const QString& name) const
{
    return !names.contains(compareKey(name));
}

void FolderNames::take(const QString& name)
{
    names.insert(compareKey(name));
}

} // namespace convert
