/*
 * Applies a process-wide cap to every request time-out; ScopedTimeoutCap sets the cap and restores
 * the previous one on destruction, so nested caps unwind in order.
 */
#include "data/net/NetTimeouts.h"
#include <algorithm>

namespace net {
namespace {
std::chrono::milliseconds g_cap = std::chrono::milliseconds::max();
}

std::chrono::milliseconds effectiveTimeout(std::chrono::milliseconds requested) { return std::min(requested, g_cap); }

ScopedTimeoutCap::ScopedTimeoutCap(std::chrono::milliseconds cap) : previous_(g_cap) { g_cap = cap; }
ScopedTimeoutCap::~ScopedTimeoutCap() { g_cap = previous_; }
}
