#pragma once

namespace net {

// Marks a network transfer (or another long task) in progress. Timer
// handlers that would start work check transferInProgress() and skip their
// turn while it is true; the wait itself excludes user input.
class TransferGuard
{
public:
    TransferGuard();
    ~TransferGuard();
    TransferGuard(const TransferGuard &) = delete;
    TransferGuard &operator=(const TransferGuard &) = delete;
};

bool transferInProgress();

}
