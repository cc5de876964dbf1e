#include "amounts.h"

#include <QRegularExpression>

float amountSum(const QString& storedText)
{
    static const QRegularExpression amount(QString::fromUtf8("\\[([\\+-]?[\\d. \\.,]+)[₽$]?\\]"));
    // The joiner after a blank is what some editors leave inside pasted numbers.
    const QString text = QString(storedText).remove(QString::fromUtf8(" \u200D"));
    float sum = 0;
    for (auto it = amount.globalMatch(text); it.hasNext();) {
        const QString number = it.next().captured(1).remove(' ').replace(',', '.');
        sum += float(number.toDouble()); // 0 when it does not convert
    }
    return sum;
}
