#pragma once

#include <QDateTime>
#include <QString>

class Task;

// "%d:%02d:%02d" of a number of seconds, with truncating division.
QString durationText(qint64 seconds);
// Seconds between the start and stop marks of a text; an open start counts up to now.
int elapsedTotal(const QString& text, const QDateTime& now = QDateTime::currentDateTime());
// Seconds of the last start-stop pair, 0 when the last mark is a start or there is none.
int lastPeriod(const QString& text);
// Text of the "Elapsed" column: empty when nothing has elapsed.
QString elapsedText(const Task* item, const QDateTime& now = QDateTime::currentDateTime());
// Text of the "Planned" column: own value and the sum over the subtree, each note counted once.
QString plannedText(Task* item);
