/*
 * Keeps at most one opening running and one parked: start overwrites whatever waits, and launch
 * starts the parked one before it reports the finished one.
 */
#include "backgroundopen.h"

struct BackgroundOpen::Work {
    QString stored;
    QString password;
    Opener opener;
    Done done;
    OpenedText opened;
};

void BackgroundOpen::start(const QString& stored, const QString& password, Opener opener, Done done)
{
    auto work = std::make_shared<Work>();
    work->stored = stored;
    work->password = password;
    work->opener = std::move(opener);
    work->done = std::move(done);
    if (worker.running())
        waiting = std::move(work);
    else
        launch(std::move(work));
}

void BackgroundOpen::launch(std::shared_ptr<Work> work)
{
    // Both callbacks hold work, which keeps its strings and result alive until done has had them.
    worker.start([work] { work->opened = work->opener(work->stored, work->password); },
                 [this, work] {
                     if (waiting)
                         launch(std::move(waiting));
                     work->done(work->stored, work->password, work->opened);
                 });
}
