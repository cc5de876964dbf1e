/*
 * Turns a Unix signal into an ordinary window close. The handler only writes a byte to a pipe; a
 * socket notifier on its other end wakes the event loop, which calls closeWhenIdle, and that tries
 * again every 200 ms while a modal box or busy work is there.
 */
#include "quitsignal.h"

#include "busy.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

void closeWhenIdle(QWidget* window)
{
    const QPointer<QWidget> guarded(window);
    if (!guarded)
        return;
    if (QApplication::activeModalWidget() || busy::depth() > 0) {
        QTimer::singleShot(200, window, [guarded] { closeWhenIdle(guarded); });
        return;
    }
    window->close();
}

namespace
{

#ifdef Q_OS_UNIX
int signalPipe[2] = {-1, -1};

extern "C" void onQuitSignal(int)
{
    // Only async-signal-safe calls here; the event loop does the rest.
    const char byte = 1;
    // write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
    errno = saved;
}
#endif

} // namespace

void closeOnQuitSignal(QWidget* window)
{
#ifdef Q_OS_UNIX
    // A descriptor of 0 or more means the pipe is already set up, so a second call changes
    // nothing.
    if (signalPipe[0] >= 0 || pipe(signalPipe) != 0)
        return;
    // Non-blocking at both ends: a full pipe cannot stall the handler, and the draining loop below
    // ends once the pipe is empty.
    for (const int fd : signalPipe)
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window,
                     [window = QPointer<QWidget>(window)] {
                         char bytes[16];
                         while (read(signalPipe[0], bytes, sizeof bytes) > 0) {
                         }
                         closeWhenIdle(window);
                     });
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
#else
    Q_UNUSED(window);
#endif
}
