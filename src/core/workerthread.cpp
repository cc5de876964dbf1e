/*
 * Runs one function on a thread of its own and then calls a second one from collect. The thread is
 * deleted either there or in the destructor, which waits for the work but does not call the second
 * function.
 */
#include "workerthread.h"

#include <QDeadlineTimer>
#include <QThread>

#include <mutex>

struct WorkerThread::Handover {
    std::mutex lock;
    bool ended = false;
};

WorkerThread::~WorkerThread()
{
    if (thread) {
        thread->wait();
        delete thread;
    }
}

void WorkerThread::start(std::function<void()> work, std::function<void()> finished)
{
    Q_ASSERT(!thread);
    handover = std::make_shared<Handover>();
    finish = std::move(finished);
    thread = QThread::create([work = std::move(work), handover = handover] {
        work();
        const std::lock_guard<std::mutex> lock(handover->lock);
        handover->ended = true;
    });
    connect(thread, &QThread::finished, this, &WorkerThread::collect);
    thread->start();
}

bool WorkerThread::waitForEnd(int milliseconds)
{
    return !thread || thread->wait(QDeadlineTimer(milliseconds));
}

void WorkerThread::collect()
{
    if (!thread)
        return;
    {
        const std::lock_guard<std::mutex> lock(handover->lock);
        if (!handover->ended)
            return;
    }
    thread->wait();
    delete thread;
    thread = nullptr;
    handover.reset();
    // The callback is moved out and the members are cleared before the call, so that finished may
    // call start again.
    const std::function<void()> finished = std::move(finish);
    finish = nullptr;
    finished();
}
