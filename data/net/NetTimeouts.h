#pragma once
#include <chrono>

namespace net {

// Time-outs of the web-service exchanges; a time-out is a failed exchange.
inline constexpr std::chrono::milliseconds kSmallRequestTimeout{15'000};
inline constexpr std::chrono::milliseconds kArchiveTransferTimeout{120'000};

// The time-out actually used for a request (the cap below applied).
std::chrono::milliseconds effectiveTimeout(std::chrono::milliseconds requested);

// Test seam: while alive, no request waits longer than the cap.
class ScopedTimeoutCap {
public:
    explicit ScopedTimeoutCap(std::chrono::milliseconds cap);
    ~ScopedTimeoutCap();
    ScopedTimeoutCap(const ScopedTimeoutCap &) = delete;
    ScopedTimeoutCap &operator=(const ScopedTimeoutCap &) = delete;

private:
    std::chrono::milliseconds previous_;
};

}
