/*
 * Sends boxes, file dialogs, password requests and progress texts to one replaceable handler, and
 * answers them itself while none is set. The message functions, askYesNo and the report loop build
 * a Box and pass it to the file-local show; the other requests reach the handler directly. Without
 * a handler nothing waits for a user.
 */
#include "prompt.h"

#include "busy.h"
#include "debuglog.h"

#include <QDebug>

namespace prompt
{

namespace
{
// A plain pointer without a lock: a handler must be replaced or reset to null before it is
// destroyed.
Handler* currentHandler = nullptr;

bool show(const Box& box)
{
    // Lives until the return, so it spans the handler's whole call.
    const busy::Scope busy;
    if (currentHandler)
        return currentHandler->show(box);
    qCDebug(kbkDebug).noquote() << "box:" << box.title << "|" << box.text;
    // An Ok box yields true whatever defaultYes says; a YesNo box with defaultYes false yields
    // false.
    return box.buttons == Buttons::Ok || box.defaultYes;
}
} // namespace

void setHandler(Handler* handler)
{
    currentHandler = handler;
}

Handler* handler()
{
    return currentHandler;
}

void information(const QString& title, const QString& text)
{
    show({Icon::Information, title, text, Buttons::Ok, true});
}

void warning(const QString& title, const QString& text)
{
    show({Icon::Warning, title, text, Buttons::Ok, true});
}

void critical(const QString& title, const QString& text)
{
    show({Icon::Critical, title, text, Buttons::Ok, true});
}

void about(const QString& title, const QString& text)
{
    show({Icon::Program, title, text, Buttons::Ok, true});
}

bool askYesNo(Icon icon, const QString& title, const QString& text, bool defaultYes)
{
    return show({icon, title, text, Buttons::YesNo, defaultYes});
}

void show(const Report& report)
{
    for (const Message& message : report.messages) {
        // Any kind but Warning and Critical falls through to Information.
        const Icon icon = message.kind == Message::Warning    ? Icon::Warning
                          : message.kind == Message::Critical ? Icon::Critical
                                                              : Icon::Information;
        show({icon, message.title, message.text, Buttons::Ok, true});
    }
}

QString openFileName(QObject* parent, const QString& caption, const QString& dir,
                     const QString& filter)
{
    const busy::Scope busy;
    if (currentHandler)
        return currentHandler->openFileName({parent, caption, dir, filter});
    qCDebug(kbkDebug).noquote() << "open file dialog:" << caption;
    // Callers see the same empty path as after a cancelled dialog.
    return {};
}

SaveFileAnswer saveFileName(const SaveFileRequest& request)
{
    const busy::Scope busy;
    if (currentHandler)
        return currentHandler->saveFileName(request);
    qCDebug(kbkDebug).noquote() << "save file dialog:" << request.caption;
    return {};
}

QString newPassword()
{
    const busy::Scope busy;
    if (currentHandler)
        return currentHandler->newPassword();
    qCDebug(kbkDebug).noquote() << "password dialog";
    return {};
}

void progress(const QString& text)
{
    // The handler needs the empty text too, as it ends the wait; the log skips it.
    if (currentHandler)
        currentHandler->progress(text);
    else if (!text.isEmpty())
        qCDebug(kbkDebug).noquote() << "progress:" << text;
}

} // namespace prompt
