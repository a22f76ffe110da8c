/*
 * Runs Attachment::connect on a std::async thread and keeps its outcome. wait() blocks until it
 * ends and stores any exception; finish() rethrows that exception once. When no thread could be
 * started, finish() runs the attach inline instead.
 */
#include "platform/db/PendingConnect.h"
#include "platform/db/Attachment.h"

#include <system_error>

namespace fb {

PendingConnect::PendingConnect(Attachment &db, ConnectOptions options, std::function<void()> then)
    : db_(db), options_(std::move(options)), then_(std::move(then))
{
    try {
        // With launch::async, std::async throws std::system_error when it cannot start a thread,
        // which leaves done_ invalid.
        done_ = std::async(std::launch::async, [this] { attach(); });
    } catch (const std::system_error &) {
        // No thread to be had: the attach runs in finish().
    }
}

void PendingConnect::attach()
{
    db_.connect(options_);
    if (!then_)
        return;
    try {
        then_();
    } catch (...) {
        // the caller does that work itself when it finds it undone
    }
}

PendingConnect::~PendingConnect() { wait(); }

void PendingConnect::wait() const
{
    if (ended_ || !done_.valid())
        return;
    try {
        done_.get();
    } catch (...) {
        error_ = std::current_exception();
    }
    ended_ = true;
}

void PendingConnect::finish()
{
    // done_ is also invalid after get(); ended_ tells that case apart from a thread that never
    // started.
    if (!done_.valid() && !ended_) {
        ended_ = true;
        attach();
        return;
    }
    wait();
    // Exchanging the error clears it, so a second finish() returns quietly.
    if (error_)
        std::rethrow_exception(std::exchange(error_, nullptr));
}

bool sameConnection(const ConnectOptions &a, const ConnectOptions &b)
{
    return a.database == b.database && a.user == b.user && a.password == b.password && a.role == b.role && a.charset == b.charset
           && a.forcedWrites == b.forcedWrites;
}

} // namespace fb
