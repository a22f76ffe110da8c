#pragma once
#include "platform/db/Error.h"
#include <QString>
#include <functional>

// Engine errors the receipt treats on their own.
namespace receipterrors {

// Seconds a receipt's write waits for a row another workstation holds (the lock
// time-out of its transactions) before it gives up.
constexpr int kLockTimeoutSeconds = 3;

// The connection to the database is gone (network, shutdown, killed attachment).
bool isConnectionLost(const fb::Error &error);
// Another connection changes the same row (update conflict, deadlock, lock time-out).
bool isConcurrentChange(const fb::Error &error);

// Shown when the stock line stays locked by another workstation.
QString concurrentChangeText();

// What retryConcurrent raises when the row stays busy.
class StillBusy : public fb::Error
{
public:
    StillBusy() : fb::Error(concurrentChangeText()) {}
};

// Runs a write that moves reserved stock; a concurrent change is retried a few
// times after a short pause, then raised as StillBusy;
// so at once when the wait has lasted about the lock time-out.
void retryConcurrent(const std::function<void()> &write);

}
