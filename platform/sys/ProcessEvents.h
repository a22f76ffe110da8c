#pragma once
#include <chrono>

namespace sys {

// Waits about `duration` while the event loop keeps running (timers, repaints, input).
void processEventsFor(std::chrono::milliseconds duration);

}
