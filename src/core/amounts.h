#pragma once

#include <QString>

// Sum of the bracketed amounts of a note's text, such as [12], [-2,5] or [1 000$], added in
// single precision. Totals written as [=...] are not amounts.
float amountSum(const QString& storedText);
