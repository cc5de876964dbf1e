#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QThread;

// Runs one piece of work at a time on a thread of its own and hands its end back to the thread
// that started it: the finish runs there, from its event loop once the worker has ended, or
// earlier from collect(). Whatever the work leaves for the finish is handed over under a lock
// that the thread sanitizer sees; Qt's own signalling between threads is not built for it.
class WorkerThread : public QObject
{
public:
    explicit WorkerThread(QObject* parent = nullptr) : QObject(parent) {}
    // Waits for running work; its finish is not run.
    ~WorkerThread() override;

    bool running() const { return thread != nullptr; }
    // Only while none runs. The finish may start the next work.
    void start(std::function<void()> work, std::function<void()> finish);
    // Waits up to the time for the running work to end; true when none runs any more.
    bool waitForEnd(int milliseconds);
    // Runs the finish now when the work has ended; otherwise does nothing.
    void collect();

private:
    struct Handover;
    QThread* thread = nullptr;
    std::shared_ptr<Handover> handover;
    std::function<void()> finish;
};
