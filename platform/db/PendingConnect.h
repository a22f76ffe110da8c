#pragma once
#include "platform/db/ConnectOptions.h"

#include <exception>
#include <functional>
#include <future>

namespace fb {

class Attachment;

// An attach that runs on a thread of its own while the caller goes on (a start paints
// its windows meanwhile). Until wait() or finish() returns, nothing else touches the
// attachment. Made on the thread that owns the attachment, after the client library
// is loaded (the load sets the environment).
class PendingConnect final
{
public:
    // `then`, when given, runs on the same thread right after an attach that worked;
    // what it throws is dropped.
    PendingConnect(Attachment &db, ConnectOptions options, std::function<void()> then = {});
    // Waits for the attach; its error, if any, is dropped with it.
    ~PendingConnect();
    PendingConnect(const PendingConnect &) = delete;
    PendingConnect &operator=(const PendingConnect &) = delete;

    const ConnectOptions &options() const { return options_; }
    // Until the attach has ended, with the attachment connected or not.
    void wait() const;
    // wait(), then throws what the attach threw.
    void finish();

private:
    void attach();

    Attachment &db_;
    ConnectOptions options_;
    std::function<void()> then_;
    mutable std::future<void> done_; // invalid when no thread could be had: finish() attaches
    mutable std::exception_ptr error_;
    mutable bool ended_ = false;
};

// The same place with the same credentials, forced-writes switch included.
bool sameConnection(const ConnectOptions &a, const ConnectOptions &b);

} // namespace fb
