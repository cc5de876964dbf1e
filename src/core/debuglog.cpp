/*
 * Defines the category with warnings as its default threshold, which silences info lines too.
 */
#include "debuglog.h"

Q_LOGGING_CATEGORY(kbkDebug, "kestrelbook", QtWarningMsg)
