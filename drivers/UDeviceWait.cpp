/*
 * Implements the system clock behind DeviceTimeSlot and the pauses and bounded waits built on it;
 * every sleep and elapsed reading goes through the slot, so a fake installed there governs both.
 */
#include "drivers/UDeviceWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

void SystemDeviceTime::sleep(int milliseconds)
{
    if (milliseconds > 0)
        QThread::msleep(ulong(milliseconds));
}

qint64 SystemDeviceTime::elapsedMs() const
{
    // A single timer, started on first use, serves all callers; its count is milliseconds since
    // then, so only differences between readings matter.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

void kkm::devicePause(int milliseconds) { DeviceTimeSlot::get().sleep(milliseconds); }

// The deadline is fixed at construction as the current count plus limitMs.
DeviceWait::DeviceWait(int limitMs) : m_deadline(DeviceTimeSlot::get().elapsedMs() + limitMs) {}

bool DeviceWait::step(int pauseMs)
{
    DeviceTime &time = DeviceTimeSlot::get();
    if (time.elapsedMs() >= m_deadline)
        return false;
    time.sleep(pauseMs);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return true;
}
