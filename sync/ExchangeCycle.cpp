/*
 * Runs the exchange body on a single-shot timer: the first cycle one second after construction,
 * each later one after an interval read afresh once the previous cycle ends. Timer1Timer refuses
 * to re-enter, turns anything thrown by the body into a failed message and rearms the timer. It
 * then emits failed, if any, and cycleFinished, in that order.
 */
#include "sync/ExchangeCycle.h"

#include <algorithm>
#include <exception>

ExchangeCycle::ExchangeCycle(std::function<void()> body, std::function<int()> intervalMinutes, QObject *parent)
    : QObject(parent), body_(std::move(body)), intervalMinutes_(std::move(intervalMinutes))
{
    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setSingleShot(true);
    Timer1.setInterval(kFirstIntervalMs);
    connect(&Timer1, &QTimer::timeout, this, &ExchangeCycle::Timer1Timer);
    Timer1.start();
}

int ExchangeCycle::intervalMs(int minutes)
{
    if (minutes <= 0)
        return 0;
    // The cap keeps the product within int: 35791 × 60000 = 2147460000 ms.
    return std::min(minutes, kMaxIntervalMinutes) * 60000;
}

void ExchangeCycle::Timer1Timer()
{
    if (running_)
        return;
    running_ = true;
    // Stops the timer so it cannot fire during the body; rearm starts it again afterwards.
    Timer1.stop();
    emit cycleStarted();
    QString error;
    try {
        body_();
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
        if (error.isEmpty())
            error = QStringLiteral("неизвестная ошибка");
    } catch (...) {
        error = QStringLiteral("неизвестная ошибка");
    }
    // The flag is cleared before the signals, so their handlers see no cycle running.
    running_ = false;
    rearm();
    if (!error.isEmpty())
        emit failed(error);
    emit cycleFinished();
}

void ExchangeCycle::rearm()
{
    int minutes = 0;
    try {
        // An exception from the interval callback counts as 0 and leaves the timer unarmed.
        minutes = intervalMinutes_();
    } catch (...) {
        minutes = 0;
    }
    const int ms = intervalMs(minutes);
    if (ms <= 0)
        return;
    Timer1.setInterval(ms);
    Timer1.start();
}
