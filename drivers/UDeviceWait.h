#pragma once
// Pauses and bounded waits of the vendor register drivers.

#include "platform/sys/LongTaskGuard.h"
#include "platform/sys/ServiceSlot.h"
#include <QtGlobal>

// Longest time a driver waits for its register to become idle.
constexpr int DeviceWaitLimitMs = 60000;

// The time a driver waits by: sleeps and a monotonic millisecond count.
class DeviceTime
{
public:
    virtual ~DeviceTime() = default;
    virtual void sleep(int milliseconds) = 0;
    virtual qint64 elapsedMs() const = 0;
};

class SystemDeviceTime final : public DeviceTime
{
public:
    void sleep(int milliseconds) override;
    qint64 elapsedMs() const override;
};

// Sleeps take no time; the count moves by what was slept (tests).
class FakeDeviceTime : public DeviceTime
{
public:
    void sleep(int milliseconds) override { slept += qMax(0, milliseconds); }
    qint64 elapsedMs() const override { return slept; }
    qint64 slept = 0;
};

using DeviceTimeSlot = sys::ServiceSlot<DeviceTime, SystemDeviceTime>;
using ScopedDeviceTimeFake = sys::ScopedFake<DeviceTimeSlot, FakeDeviceTime>;

namespace kkm {

// Sleeps without processing events.
void devicePause(int milliseconds);

}

// One wait for the register: each step pauses and then processes pending events
// except user input, while the long-task guard is held, so that no timer or hot
// key starts another register operation meanwhile. A step answers false,
// without pausing, once the time limit has passed.
class DeviceWait
{
public:
    explicit DeviceWait(int limitMs = DeviceWaitLimitMs);
    bool step(int pauseMs);

private:
    LongTaskGuard m_guard;
    qint64 m_deadline;
};
