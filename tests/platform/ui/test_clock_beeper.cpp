/*
 * Checks the scoped fakes of `ui::clock()` and `ui::beep()`. Each takes over while it lives, and
 * the real clock returns when its scope ends.
 */
#include "platform/ui/Beeper.h"
#include "platform/ui/Clock.h"
#include <gtest/gtest.h>

namespace {

TEST(ClockFake, ShowsWhatItIsToldUntilItGoes)
{
    const QDateTime before = QDateTime::currentDateTime();
    {
        ui::ScopedClockFake fake(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 30)));
        EXPECT_EQ(ui::clock().now(), QDateTime(QDate(2023, 12, 31), QTime(23, 59, 30)));
        // 45 from 23:59:30 crosses midnight on the last day of the year, so `today()` turns to 1
        // January.
        fake.advance(45);
        EXPECT_EQ(ui::clock().today(), QDate(2024, 1, 1));
        fake.set(QDateTime(QDate(2024, 3, 8), QTime(9, 0)));
        EXPECT_EQ(ui::clock().now().time(), QTime(9, 0));
    }
    // After the fake is gone the clock reads real time again, not the faked 2024 date.
    EXPECT_GE(ui::clock().now(), before);
}

TEST(BeeperFake, CountsBeeps)
{
    ui::ScopedBeeperFake fake;
    ui::beep();
    ui::beep();
    EXPECT_EQ(fake.beeps, 2);
}

}
