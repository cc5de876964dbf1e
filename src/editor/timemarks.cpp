// The time marks stamped into a note by the time, start and stop buttons.

#include "itemview.h"

#include "settings.h"
#include "task.h"
#include "taskmodel.h"
#include "timesums.h"

#include <QDate>
#include <QTextBrowser>

namespace
{

// The head brings the opening bracket and the closing one is added here: "[start=" on Saturday 7
// March 2026 gives "[start=2026.03.07 09:05:00 сб]".
QString markText(const QString& head, const QDateTime& now)
{
    static const char* const weekdays[] = {"пн", "вт", "ср", "чт", "пт", "сб", "вс"};
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, hence the minus one; it is 0 for an
    // invalid date, so now must be valid.
    return head + now.toString("yyyy.MM.dd hh:mm:ss") + " " +
           QString::fromUtf8(weekdays[now.date().dayOfWeek() - 1]) + "]";
}

} // namespace

// A read-only note takes no marks either.
Task* ItemView::markedTask() const
{
    return textEdit->isReadOnly() ? nullptr : currentTask();
}

void ItemView::onTimerNow()
{
    Task* item = markedTask();
    if (!item)
        return;
    const QDateTime now = given.clock();
    // One clock reading serves both the mark and the total, which comes from the stored text
    // before this mark is added.
    const int total = elapsedTotal(openStoredText(item->data), now);
    const QString elapsed = total == 0 ? QString() : "~" + durationText(total);
    textEdit->append(markText("[time =", now) + elapsed + "  ");
}

void ItemView::onTimerStart()
{
    Task* item = markedTask();
    if (!item)
        return;
    textEdit->append(markText("[start=", given.clock()) + "  ");
    onSaveEditor(item);
    const QModelIndex index = currentIndex();
    emit dataChanged(index, index.siblingAtColumn(2), {});
}

void ItemView::onTimerStop()
{
    Task* item = markedTask();
    if (!item)
        return;
    textEdit->moveCursor(QTextCursor::End);
    textEdit->insertPlainText(markText("[stop =", given.clock()) + "  ");
    // The stop mark must be in the stored text before lastPeriod() reads it; the second save
    // stores the duration added after it.
    onSaveEditor(item);
    textEdit->insertPlainText("~" + durationText(lastPeriod(openStoredText(item->data))) + "\n");
    onSaveEditor(item);
    if (settings.elapsed_time) {
        const QModelIndex index = currentIndex();
        emit dataChanged(index, index.siblingAtColumn(model->columnCount(index.parent()) - 1), {});
    }
}
