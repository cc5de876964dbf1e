#pragma once

#include "textcodec.h"
#include "workerthread.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// Opens protected texts on a thread of its own, one at a time, so that deriving a key leaves
// the window answering. Each result comes back to the thread that asked, from its event loop;
// the asker decides whether it still applies.
class BackgroundOpen : public QObject
{
    Q_OBJECT
public:
    using Opener = std::function<OpenedText(const QString& stored, const QString& password)>;
    using Done =
        std::function<void(const QString& stored, const QString& password, const OpenedText&)>;

    explicit BackgroundOpen(QObject* parent = nullptr) : QObject(parent) {}
    // Waits for a running opening; its result is dropped, and so is a waiting one.
    ~BackgroundOpen() override = default;

    // The opener runs on the worker with its own copies of the strings. An opening asked for
    // while another runs starts when that one ends; only the last one asked for waits.
    void start(const QString& stored, const QString& password, Opener opener, Done done);
    bool running() const { return worker.running(); }

private:
    struct Work;
    void launch(std::shared_ptr<Work> work);

    std::shared_ptr<Work> waiting;
    // Declared last, so that it goes first: it waits for the worker before the rest goes.
    WorkerThread worker;
};
