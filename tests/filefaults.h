#pragma once

#include "filewriterfaults.h"

#include <QString>

#include <atomic>
#include <mutex>

// The disk faults that tests put into the file writer: the n-th step from now of any
// replacement fails, or the first read of a file by name that reaches past an offset fails
// once, with an input/output error. Each says afterwards whether it was met.
namespace filefaults
{

class Switches : public filewriter::Faults
{
public:
    bool stepFails() override
    {
        if (stepsBefore <= 0 || --stepsBefore > 0)
            return false;
        stepHit = true;
        return true;
    }

    bool readFails(const QString& fileName, qint64 offset, qint64 n) override
    {
        if (!readArmed)
            return false;
        const std::lock_guard<std::mutex> lock(readLock);
        if (!readArmed || fileName != readName || offset + n <= readOffset)
            return false;
        readArmed = false;
        readHit = true;
        return true;
    }

    // Counted down by whichever thread saves.
    std::atomic<int> stepsBefore{0};
    std::atomic<bool> stepHit{false};
    std::atomic<bool> readArmed{false};
    std::atomic<bool> readHit{false};
    std::mutex readLock;
    QString readName;
    qint64 readOffset = 0;
};

inline Switches& switches()
{
    static Switches installed;
    static const bool once = (filewriter::installFaults(&installed), true);
    Q_UNUSED(once);
    return installed;
}

// The n-th step from now of any replacement (a write, flush, sync, close, rename or folder
// sync) fails as a failing disk would; 0 switches the fault off.
inline void failNthStep(int n)
{
    switches().stepsBefore = n;
    switches().stepHit = false;
}
inline bool faultHit()
{
    return switches().stepHit;
}

// The first read of a file with this name (the last part of its path) that reaches past the
// offset fails once; an empty name switches it off.
inline void failReadPast(const QString& fileName, qint64 offset)
{
    Switches& s = switches();
    const std::lock_guard<std::mutex> lock(s.readLock);
    s.readName = fileName;
    s.readOffset = offset;
    s.readHit = false;
    s.readArmed = !fileName.isEmpty();
}
inline bool readFaultHit()
{
    return switches().readHit;
}

} // namespace filefaults
