#pragma once
#include <csignal>

namespace fb {

// The client library puts its own SIGTERM and SIGINT handlers in place at its first
// attachment, and they keep the process running while the engine shuts down under it.
// Around an engine call that may do so, this keeps the program's own dispositions:
// saved on construction, put back on destruction when the call changed them.
class SignalKeeper final
{
public:
    SignalKeeper();
    ~SignalKeeper();
    SignalKeeper(const SignalKeeper &) = delete;
    SignalKeeper &operator=(const SignalKeeper &) = delete;

private:
    static constexpr int kept[] = {SIGTERM, SIGINT};
    struct sigaction saved_[2] = {};
};

} // namespace fb
