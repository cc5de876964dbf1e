#pragma once

#include <QLoggingCategory>

// The program's diagnostic lines (what a keystroke, a read or a sync run did), in the category
// "kestrelbook". They carry no behaviour and are off unless asked for:
// QT_LOGGING_RULES="kestrelbook.debug=true". Warnings keep Qt's default category and always
// show.
Q_DECLARE_LOGGING_CATEGORY(kbkDebug)
