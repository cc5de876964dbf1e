#pragma once

#include <QString>

// The one place where a test puts faults into the file writer, as a failing disk would show
// them: a step of a replacement that fails, or a read that gives an input/output error. The
// program installs none; with none installed every step is done as it comes.
namespace filewriter
{

class Faults
{
public:
    virtual ~Faults() = default;
    // Whether the step about to be done fails: a write, flush, sync, close, rename or folder
    // sync of any replacement, asked from whichever thread saves.
    virtual bool stepFails() = 0;
    // Whether reading n bytes of the file with this name (the last part of its path) from the
    // offset on fails.
    virtual bool readFails(const QString& fileName, qint64 offset, qint64 n) = 0;
};

// Installs the faults for every replacement and read from now on; nullptr takes them away. The
// faults must outlive their use.
void installFaults(Faults* faults);

} // namespace filewriter
