#pragma once

#include <QList>
#include <QString>

// Which words of a line of note text are worth checking. Anything a dictionary cannot judge is
// left out: web and mail addresses, paths, words with digits, time marks, bracketed amounts and
// code, whether a span between backticks or a fenced block.
namespace spellwords
{

struct Span {
    int start = 0;
    int length = 0;
    bool operator==(const Span& other) const
    {
        return start == other.start && length == other.length;
    }
};

// Whether a line lies in fenced code, carried from one line to the next: 0 outside; inside,
// the opening fence's length, negative for a fence of tildes.
int fenceAfter(const QString& line, int fenceBefore);

// The words of a line that lies outside fenced code (and is no fence itself), in order.
QList<Span> wordsToCheck(const QString& line);

} // namespace spellwords
