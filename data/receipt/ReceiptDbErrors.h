#pragma once
#include "platform/db/Error.h"
#include <QString>
#include <functional>

// Engine errors the receipt treats on their own.
namespace receipt_errors {

// The connection to the database is gone (network, shutdown, killed attachment).
bool isConnectionLost(const fb::Error &error);
// Another connection changes the same row (update conflict, deadlock, lock time-out).
bool isConcurrentChange(const fb::Error &error);

// Shown when the stock line stays locked by another workstation.
QString concurrentChangeText();

// Runs a write that moves reserved stock; a concurrent change is retried a few
// times after a short pause, then raised as fb::Error with concurrentChangeText().
void retryConcurrent(const std::function<void()> &write);

}
