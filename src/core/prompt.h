#pragma once

#include "report.h"

#include <QString>
#include <QStringList>

class QObject;

// Every message box and file dialog of the program goes through here, so that core code can
// report without knowing widgets and tests can answer boxes and read their texts.
namespace prompt
{

// Program: the program's own icon, which the About box bears.
enum class Icon { None, Information, Warning, Critical, Question, Program };
enum class Buttons { Ok, YesNo };

struct Box {
    Icon icon = Icon::Information;
    QString title;
    QString text;
    Buttons buttons = Buttons::Ok;
    bool defaultYes = true;
};

struct OpenFileRequest {
    QObject* parent = nullptr;
    QString caption;
    QString dir;
    QString filter;
};

struct SaveFileRequest {
    QObject* parent = nullptr;
    QString caption;
    QString dir;
    // One a kind of file, as a file dialog lists them; the first is chosen at first.
    QStringList filters;
};

struct SaveFileAnswer {
    QString path;   // empty when cancelled
    QString filter; // the filter chosen
};

class Handler
{
public:
    virtual ~Handler() = default;
    // Returns true for Yes (and for Ok).
    virtual bool show(const Box& box) = 0;
    // Returns the chosen path, or an empty string when cancelled.
    virtual QString openFileName(const OpenFileRequest& request) = 0;
    // The path to write and the kind of file chosen for it; cancelled unless overridden.
    virtual SaveFileAnswer saveFileName(const SaveFileRequest& request)
    {
        Q_UNUSED(request);
        return {};
    }
    // Shows that the program is at work with the text, and takes input away meanwhile; an
    // empty text ends it.
    virtual void progress(const QString& text) { Q_UNUSED(text); }
    // Asks for a new password, typed twice alike; returns it, or an empty string when
    // cancelled.
    virtual QString newPassword() { return {}; }
};

// Not owned. Null restores the default, which logs the box and takes its default answer.
void setHandler(Handler* handler);
Handler* handler();

void information(const QString& title, const QString& text);
void warning(const QString& title, const QString& text);
void critical(const QString& title, const QString& text);
// The program's About box: its name, version and what it was built with.
void about(const QString& title, const QString& text);
bool askYesNo(Icon icon, const QString& title, const QString& text, bool defaultYes);
// Shows every message of the report as a box, in order.
void show(const Report& report);
QString openFileName(QObject* parent, const QString& caption, const QString& dir,
                     const QString& filter);
SaveFileAnswer saveFileName(const SaveFileRequest& request);
// A new password for a note, confirmed; empty when the user cancelled.
QString newPassword();
// Shows a wait that the user cannot cut short; an empty text ends it.
void progress(const QString& text);

} // namespace prompt
