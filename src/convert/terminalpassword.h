#pragma once

#include <QString>

// Asks on the terminal, never echoing what is typed; an empty string when there is no
// terminal to ask on.
QString askPasswordOnTerminal(const QString& question);
