/*
 * Reads start and stop marks out of a note's text as seconds, adds up planned values over a
 * subtree, and formats both as column text. elapsedTotal adds up the periods of a text, while
 * lastPeriod keeps just the latest result. The planned sum takes two passes, first clearing the
 * visited marks on the notes and then adding, and the total stays cached on the item while
 * plannedKnown is set.
 */
#include "timesums.h"

#include "debuglog.h"
#include "task.h"

#include <QDebug>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace
{

int clampToInt(qint64 value)
{
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(value);
}

// Text that is missing or not a number gives 0. That makes a month or day invalid, but 0 is a
// valid part of a time, so "2024.01.02 10:20" reads as 10:20:00.
int pieceAt(const QString& text, int from, int length)
{
    bool ok = false;
    const int value = text.mid(from, length).toInt(&ok, 10);
    return ok ? value : 0;
}

// Reads "yyyy.MM.dd hh:mm:ss" by position; the separators are not checked.
QDateTime dateTimeAt(const QString& text)
{
    const QDate date(pieceAt(text, 0, 4), pieceAt(text, 5, 2), pieceAt(text, 8, 2));
    const QTime time(pieceAt(text, 11, 2), pieceAt(text, 14, 2), pieceAt(text, 17, 2));
    // Qt would take an invalid time as midnight; a malformed mark must count for nothing.
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

// Truncates toward zero; values beyond an int are held at its limits rather than overflowing.
int truncated(double value)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value);
}

QString plannedValueText(double value)
{
    // Truncation comes before the choice of form: 59.9 gives "59", and 65 gives "1:05".
    const int n = truncated(value);
    if (n < 60)
        return QString::number(n);
    // Hours and minutes, the minutes in two digits: "1:5" would read as an hour and fifty.
    return QStringLiteral("%1:%2").arg(n / 60).arg(n % 60, 2, 10, QLatin1Char('0'));
}

// The mark sits on the note, not the item, and a sum leaves it set, so the whole subtree must be
// cleared before plannedSum runs on it again.
void clearVisited(Task* item)
{
    item->data->visited = false;
    for (Task* c : item->children)
        clearVisited(c);
}

double plannedSum(Task* item)
{
    TaskData* note = item->data;
    if (note->visited)
        return 0;
    note->visited = true;
    // A note that is done or not counted cuts off its whole branch: the walk does not go on to its
    // children, even when they are counted themselves.
    if (!note->hasFlag(TaskData::CountedFlag) || note->hasFlag(TaskData::DoneFlag))
        return 0;
    double sum = note->time;
    for (Task* c : item->children)
        sum += plannedSum(c);
    return sum;
}

} // namespace

QString durationText(qint64 seconds)
{
    const qint64 hours = seconds / 3600;
    // For 3725 seconds: 1 hour, then 62 - 60 = 2 minutes and 5 seconds, printed as "1:02:05".
    const qint64 minutes = seconds / 60 - hours * 60;
    return QString::asprintf("%d:%02d:%02d", int(hours), int(minutes), int(seconds % 60));
}

int elapsedTotal(const QString& text, const QDateTime& now)
{
    QStringView rest(text);
    QDateTime start;
    QDateTime stop;
    qint64 sum = 0;
    for (qsizetype open = rest.indexOf('['); open >= 0; open = rest.indexOf('[')) {
        // Stepping past the bracket before the test lets continue move on to the next one instead
        // of finding the same bracket again.
        rest = rest.mid(open + 1);
        const bool isStart = rest.startsWith(u"start");
        if (!isStart && !rest.startsWith(u"stop"))
            continue;
        const qsizetype equals = rest.indexOf('=', isStart ? 5 : 4);
        if (equals < 0)
            break;
        rest = rest.mid(equals + 1);
        // The closing bracket is searched from the old "=" position + 1, in the shortened text.
        const qsizetype close = rest.indexOf(']', equals + 1);
        if (close < 0)
            break;
        const QDateTime value = dateTimeAt(rest.left(19).toString());
        rest = rest.mid(close + 1);
        if (isStart) {
            start = value;
        } else {
            stop = value;
            if (start.isValid() && stop.isValid()) {
                sum += start.secsTo(stop);
                // Both ends are emptied after a pair, so that neither counts twice and an open
                // start can be told apart after the loop.
                start = QDateTime();
                stop = QDateTime();
            }
        }
    }
    if (start.isValid() && !stop.isValid())
        sum += start.secsTo(now);
    return clampToInt(sum);
}

int lastPeriod(const QString& text)
{
    static const QRegularExpression mark("\\[(start|stop) *=(\\d+\\.\\d+.\\d+ \\d+\\:\\d+\\:\\d+)");
    const QString format = "yyyy.MM.dd hh:mm:ss";
    QDateTime start;
    QDateTime stop;
    QString startText;
    qint64 result = 0;
    auto matches = mark.globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        if (match.captured(1) == "start") {
            startText = match.captured(2);
            start = QDateTime::fromString(startText, format);
            result = 0;
            qCDebug(kbkDebug).noquote() << startText << "--";
        } else {
            stop = QDateTime::fromString(match.captured(2), format);
            result = start.isValid() && stop.isValid() ? start.secsTo(stop) : 0;
            qCDebug(kbkDebug).noquote() << startText << "--" << match.captured(2);
        }
    }
    return clampToInt(result);
}

QString elapsedText(const Task* item, const QDateTime& now)
{
    const int total = elapsedTotal(item->data->text, now);
    return total == 0 ? QString() : durationText(total);
}

QString plannedText(Task* item)
{
    // Each paint asks for the sums of the rows shown; the tree forgets a sum when something
    // below it changes.
    if (!item->plannedKnown) {
        clearVisited(item);
        item->plannedTotal = plannedSum(item);
        item->plannedKnown = true;
    }
    // The own value shows even when it does not count: a done note of 90 gives "1:30 (0)".
    return plannedValueText(item->data->time) + " (" + plannedValueText(item->plannedTotal) + ")";
}
