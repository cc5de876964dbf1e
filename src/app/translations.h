#pragma once

#include <QString>

class QLocale;

// Installs the program's translation for the locale's language (Russian for Russian, English
// for every language without a translation of its own) and Qt's own for the same language, in
// place of whatever an earlier call installed. The "C" locale installs nothing, so that the source
// texts show. Returns whether the program's translation was installed. Call it before any widget is
// made: widgets take their texts when they are built.
bool loadTranslations(const QLocale& locale);

// The language of the program's installed translation ("en", "ru"), or empty when none is.
QString installedLanguage();
