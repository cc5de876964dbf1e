#include "backgroundopen.h"

#include <QThread>

#include <mutex>

struct BackgroundOpen::Work {
    QString stored;
    QString password;
    Opener opener;
    Done done;
    // Handed over under a lock that the thread sanitizer sees; Qt's own signalling between
    // threads is not built for it.
    std::mutex handover;
    bool ended = false;
    OpenedText opened;
};

BackgroundOpen::~BackgroundOpen()
{
    if (thread) {
        thread->wait();
        delete thread;
    }
}

void BackgroundOpen::start(const QString& stored, const QString& password, Opener opener, Done done)
{
    auto work = std::make_shared<Work>();
    work->stored = stored;
    work->password = password;
    work->opener = std::move(opener);
    work->done = std::move(done);
    if (thread)
        waiting = std::move(work);
    else
        launch(std::move(work));
}

void BackgroundOpen::launch(std::shared_ptr<Work> work)
{
    current = std::move(work);
    thread = QThread::create([work = current] {
        OpenedText opened = work->opener(work->stored, work->password);
        const std::lock_guard<std::mutex> lock(work->handover);
        work->opened = std::move(opened);
        work->ended = true;
    });
    connect(thread, &QThread::finished, this, &BackgroundOpen::collect);
    thread->start();
}

void BackgroundOpen::collect()
{
    if (!thread)
        return;
    {
        const std::lock_guard<std::mutex> lock(current->handover);
        if (!current->ended)
            return;
    }
    thread->wait();
    delete thread;
    thread = nullptr;
    const std::shared_ptr<Work> work = std::move(current);
    OpenedText opened;
    {
        const std::lock_guard<std::mutex> lock(work->handover);
        opened = std::move(work->opened);
    }
    if (waiting)
        launch(std::move(waiting));
    work->done(work->stored, work->password, opened);
}
