/*
 * A clock service: clock() returns the Clock held by ClockSlot, which is instantiated with
 * SystemClock. ScopedClockFake pairs the slot with FakeClock. today() derives from now(), so a
 * fake clock's date follows whatever set() or advance() last gave it.
 */
#pragma once
#include "platform/sys/ServiceSlot.h"
#include <QDateTime>

namespace ui {

// Local date and time as the programs see it.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
};

class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// A clock that shows what it is told (tests).
class FakeClock : public Clock
{
public:
    FakeClock() = default;
    explicit FakeClock(QDateTime start) : current_(std::move(start)) {}

    QDateTime now() const override { return current_; }
    void set(const QDateTime &moment) { current_ = moment; }
    // advance(3600) moves the clock on by one hour, and a negative count moves it back.
    void advance(qint64 seconds) { current_ = current_.addSecs(seconds); }

private:
    QDateTime current_{QDate(2024, 1, 15), QTime(10, 0)};
};

using ClockSlot = sys::ServiceSlot<Clock, SystemClock>;

inline const Clock &clock() { return ClockSlot::get(); }

using ScopedClockFake = sys::ScopedFake<ClockSlot, FakeClock>;

}
