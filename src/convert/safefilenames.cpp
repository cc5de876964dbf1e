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
    const QString base = stem.section('.', 0, 0).trimmed().toUpper();
    static const QStringList devices{"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    if (devices.contains(base))
        return true;
    if (base.size() == 4 && (base.startsWith("COM") || base.startsWith("LPT"))) {
        const QChar digit = base.at(3);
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
    if (name.toUtf8().size() <= bytes)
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
    return name.normalized(QString::NormalizationForm_C).toCaseFolded();
}

QString numbered(const QString& stem, int number)
{
    return number == 1 ? stem : QStringLiteral("%1 (%2)").arg(stem).arg(number);
}

} // namespace

QString safeFileStem(const QString& title)
{
    QString name;
    name.reserve(title.size());
    for (const QChar c : title) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || QStringLiteral("/\\:*?\"<>|").contains(c))
            name += '_';
        else
            name += c;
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
    for (int number = 1;; ++number) {
        const QString candidate = numbered(stem, number);
        if (isFree(candidate) && isFree(candidate + extension)) {
            take(candidate);
            take(candidate + extension);
            return candidate;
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
