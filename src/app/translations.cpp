#include "translations.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace
{

struct Installed {
    std::unique_ptr<QTranslator> program;
    std::unique_ptr<QTranslator> qt;
    QString language;
};

Installed& installed()
{
    static Installed translators;
    return translators;
}

void remove(std::unique_ptr<QTranslator>& translator)
{
    if (translator)
        QCoreApplication::removeTranslator(translator.get());
    translator.reset();
}

std::unique_ptr<QTranslator> install(const QString& file, const QString& folder)
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(file, folder) || !QCoreApplication::installTranslator(translator.get()))
        return nullptr;
    return translator;
}

} // namespace

bool loadTranslations(const QLocale& locale)
{
    Installed& now = installed();
    remove(now.program);
    remove(now.qt);
    now.language.clear();
    // The first language the user asks for (LANGUAGE before LANG for the system's locale).
    const QStringList wanted = locale.uiLanguages();
    const QLocale first = wanted.isEmpty() ? locale : QLocale(wanted.first());
    if (first.language() == QLocale::C)
        return false;
    // One language at a time: a language without a translation of its own gets English, and
    // Qt's standard dialogs follow the program rather than the locale.
    QString language = QLocale::languageToCode(first.language());
    if (!QFile::exists(":/translations/kestrelbook_" + language + ".qm"))
        language = "en";
    now.program = install("kestrelbook_" + language, ":/translations");
    now.qt = install("qtbase_" + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (now.program)
        now.language = language;
    return bool(now.program);
}

QString installedLanguage()
{
    return installed().language;
}
