#include "spellwords.h"

#include <QRegularExpression>

namespace spellwords
{

namespace
{

// A fence: up to three blanks, then three or more backticks or tildes.
int fenceOf(const QString& line)
{
    int at = 0;
    while (at < line.size() && at < 3 && line[at] == ' ')
        ++at;
    if (at >= line.size() || (line[at] != '`' && line[at] != '~'))
        return 0;
    const QChar mark = line[at];
    int length = 0;
    while (at + length < line.size() && line[at + length] == mark)
        ++length;
    if (length < 3)
        return 0;
    // A backtick fence's info string holds no backtick; otherwise it is code in a line.
    if (mark == '`' && line.indexOf('`', at + length) >= 0)
        return 0;
    return mark == '~' ? -length : length;
}

// The spans between runs of backticks of the same length; an unmatched run is text.
void addCodeSpans(const QString& line, QList<Span>& out)
{
    int at = 0;
    while ((at = line.indexOf('`', at)) >= 0) {
        int run = 0;
        while (at + run < line.size() && line[at + run] == '`')
            ++run;
        int close = at + run;
        int found = -1;
        while ((close = line.indexOf('`', close)) >= 0) {
            int closeRun = 0;
            while (close + closeRun < line.size() && line[close + closeRun] == '`')
                ++closeRun;
            if (closeRun == run) {
                found = close;
                break;
            }
            close += closeRun;
        }
        if (found < 0) {
            at += run;
            continue;
        }
        out.append({at, found + run - at});
        at = found + run;
    }
}

void addMatches(const QRegularExpression& pattern, const QString& line, QList<Span>& out)
{
    for (auto it = pattern.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out.append({int(match.capturedStart()), int(match.capturedLength())});
    }
}

bool overlaps(const QList<Span>& spans, int start, int length)
{
    for (const Span& span : spans) {
        if (start < span.start + span.length && span.start < start + length)
            return true;
    }
    return false;
}

bool hasDigitOrUnderscore(QStringView word)
{
    for (const QChar c : word) {
        if (c.isDigit() || c == '_')
            return true;
    }
    return false;
}

// An identifier such as camelCase or iPhone: a capital after a small letter.
bool isMixedCase(QStringView word)
{
    for (qsizetype i = 1; i < word.size(); ++i) {
        if (word[i].isUpper() && word[i - 1].isLower())
            return true;
    }
    return false;
}

} // namespace

int fenceAfter(const QString& line, int fenceBefore)
{
    const int fence = fenceOf(line);
    if (fenceBefore == 0)
        return fence;
    // Closed by a fence of the same mark, at least as long, with nothing after it.
    const bool closes = fence != 0 && (fence > 0) == (fenceBefore > 0) &&
                        qAbs(fence) >= qAbs(fenceBefore) && line.trimmed().size() == qAbs(fence);
    return closes ? 0 : fenceBefore;
}

QList<Span> wordsToCheck(const QString& line)
{
    // Addresses and paths are whole runs of non-blanks, brackets and quotes aside: a slash or
    // a backslash anywhere makes a path (or a web address), so does a dot inside a name
    // (example.com, notes.txt), an "@" between names an e-mail address.
    static const QRegularExpression address(
        QStringLiteral("[^\\s()\\[\\]<>\"«»]*[/\\\\][^\\s()\\[\\]<>\"«»]*"
                       "|(?:www\\.|mailto:)[^\\s()\\[\\]<>\"«»]+"
                       "|[\\w.+-]+@[\\w-]+(?:\\.[\\w-]+)*"
                       "|\\w+(?:\\.\\w+)+"),
        QRegularExpression::UseUnicodePropertiesOption);
    // "[start=2026.03.07 09:05:00 сб]" and its kin, and amounts such as "[1 000$]" or totals.
    static const QRegularExpression marks(QStringLiteral(
        "\\[(?:time|start|stop) *=[^\\]]*\\]|\\[=[^\\]]*\\]|\\[[+-]?[\\d. ,]+[₽$]?\\]"));
    static const QRegularExpression word(
        QStringLiteral("[\\p{L}\\p{M}\\p{N}_]+(?:['’\\-][\\p{L}\\p{M}\\p{N}_]+)*"),
        QRegularExpression::UseUnicodePropertiesOption);

    QList<Span> skipped;
    addCodeSpans(line, skipped);
    addMatches(marks, line, skipped);
    addMatches(address, line, skipped);

    QList<Span> words;
    for (auto it = word.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const int start = int(match.capturedStart());
        const int length = int(match.capturedLength());
        const QStringView text = match.capturedView();
        // One letter is no word to judge; a very long run is a key or a digest.
        if (length < 2 || length > 60 || hasDigitOrUnderscore(text) || isMixedCase(text))
            continue;
        if (!skipped.isEmpty() && overlaps(skipped, start, length))
            continue;
        words.append({start, length});
    }
    return words;
}

} // namespace spellwords
