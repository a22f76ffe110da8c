#pragma once

// Held by a long task (recount, stock-count start, import, upload, register
// operation) while it runs. While one is held, the actions that would start
// another long task, logout and exit do nothing, and timers skip their turn:
// they ask LongTaskGuard::isRunning(), or construct a guard and stop when it
// was not acquired.
class LongTaskGuard
{
public:
    LongTaskGuard() : acquired_(!running_)
    {
        if (acquired_)
            running_ = true;
    }
    ~LongTaskGuard()
    {
        if (acquired_)
            running_ = false;
    }
    LongTaskGuard(const LongTaskGuard &) = delete;
    LongTaskGuard &operator=(const LongTaskGuard &) = delete;

    bool acquired() const { return acquired_; }
    static bool isRunning() { return running_; }

private:
    bool acquired_;
    static inline bool running_ = false;
};
