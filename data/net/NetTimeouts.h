#pragma once
#include <chrono>

namespace net {

// Time-outs of the web-service exchanges; a time-out is a failed exchange.
inline constexpr std::chrono::milliseconds kSmallRequestTimeout{15'000};
inline constexpr std::chrono::milliseconds kArchiveTransferTimeout{120'000};
// A posted name list: the service looks every name up, so longer than a small
// request, but each of a spreadsheet's retried tries posts three of them.
inline constexpr std::chrono::milliseconds kNameListTimeout{30'000};

// The time-out actually used for a request (the cap below applied).
std::chrono::milliseconds effectiveTimeout(std::chrono::milliseconds requested);

// Test seam: while alive, no request waits longer than the cap.
class ScopedTimeoutCap
{
public:
    explicit ScopedTimeoutCap(std::chrono::milliseconds cap);
    ~ScopedTimeoutCap();
    ScopedTimeoutCap(const ScopedTimeoutCap &) = delete;
    ScopedTimeoutCap &operator=(const ScopedTimeoutCap &) = delete;

private:
    std::chrono::milliseconds previous_;
};

}
