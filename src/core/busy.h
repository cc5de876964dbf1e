#pragma once

// A modal box runs the event loop, so the window's timers can fire in the middle of a tree
// command, a read or a save. Such work raises this process-wide depth; a timer tick that
// finds it raised waits until it has fallen back to zero.
namespace busy
{

int depth();
void raise();
void lower();

class Scope
{
public:
    Scope() { raise(); }
    ~Scope() { lower(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

} // namespace busy
