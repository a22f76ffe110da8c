#pragma once
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

// The exchange cycle's timer and its states. A running flag of its own (not
// the timer's state) keeps a second cycle from starting inside the first.
// After each cycle the timer is armed for the interval in minutes: not at all
// for 0 or less, at most kMaxIntervalMinutes.
class ExchangeCycle : public QObject
{
    Q_OBJECT
public:
    static constexpr int kFirstIntervalMs = 1000;
    static constexpr int kMaxIntervalMinutes = 35791; // the timer's largest interval

    // body: the cycle's steps; interval: the minutes to wait after a cycle.
    ExchangeCycle(std::function<void()> body, std::function<int()> intervalMinutes, QObject *parent = nullptr);

    // Timer1Timer: runs one cycle unless one is running. An error thrown by the
    // body ends the cycle and is reported through failed(); the timer is re-armed.
    void Timer1Timer();

    bool running() const { return running_; }
    // Set by "Завершить программу": a running MNN loop stops at its next name.
    void requestStop() { stopRequested_ = true; }
    bool stopRequested() const { return stopRequested_; }

    QTimer &timer() { return Timer1; }
    static int intervalMs(int minutes); // 0 when the timer is not to be armed

signals:
    void cycleStarted();
    void cycleFinished();
    void failed(const QString &message);

private:
    void rearm();

    QTimer Timer1;
    std::function<void()> body_;
    std::function<int()> intervalMinutes_;
    bool running_ = false;
    bool stopRequested_ = false;
};
