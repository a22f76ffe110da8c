/*
 * A beep service: beep() forwards to whatever BeeperSlot::get() holds. The slot is instantiated
 * with SystemBeeper, and ScopedBeeperFake pairs it with CountingBeeper for tests.
 */
#pragma once
#include "platform/sys/ServiceSlot.h"

namespace ui {

class Beeper
{
public:
    virtual ~Beeper() = default;
    virtual void beep() = 0;
};

class SystemBeeper final : public Beeper
{
public:
    void beep() override;
};

// Counts beeps (tests).
class CountingBeeper : public Beeper
{
public:
    void beep() override { ++beeps; }
    int beeps = 0;
};

using BeeperSlot = sys::ServiceSlot<Beeper, SystemBeeper>;

inline Beeper &beeper() { return BeeperSlot::get(); }
inline void beep() { beeper().beep(); }

using ScopedBeeperFake = sys::ScopedFake<BeeperSlot, CountingBeeper>;

}
