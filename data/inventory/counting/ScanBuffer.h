#pragma once
#include "platform/sys/ServiceSlot.h"

#include <QList>
#include <QString>
#include <functional>

namespace counting {

// Characters a key press may add to a search or to the scan buffer: blank, "%", "*",
// comma, hyphen, full stop, "/", digits, ";", Latin letters, backslash, and the Cyrillic
// letters "А" to "я" (not "Ё" or "ё").
bool isSearchKeyChar(QChar c);

// Milliseconds of a clock that never goes back; tests give their own.
using KeyClock = std::function<qint64()>;

// The time keys are stamped with by default: the steady clock, or a test's.
class KeyTime
{
public:
    virtual ~KeyTime() = default;
    virtual qint64 nowMs() const = 0;
};

class SteadyKeyTime final : public KeyTime
{
public:
    qint64 nowMs() const override;
};

// Stands still until a test moves it (tests).
class FakeKeyTime : public KeyTime
{
public:
    qint64 nowMs() const override { return now; }
    qint64 now = 0;
};

using KeyTimeSlot = sys::ServiceSlot<KeyTime, SteadyKeyTime>;
using ScopedKeyTimeFake = sys::ScopedFake<KeyTimeSlot, FakeKeyTime>;

// The process's key time (KeyTimeSlot), read at each key.
KeyClock steadyKeyClock();

// A scanner sends its characters a few milliseconds apart; a person's keys come 80 ms
// and more apart. Characters this close on average came from a scanner.
inline constexpr qint64 kScannerKeyGapMs = 40;

// The characters typed or scanned since the buffer was last cleared, with the time each
// one came: a barcode is told from a typed number by the pace of its keys.
class ScanBuffer
{
public:
    explicit ScanBuffer(KeyClock clock = steadyKeyClock());

    // A search key character is appended, stamped now (or at `atMs`); answers whether it was.
    bool type(QChar c);
    bool type(QChar c, qint64 atMs);
    void backspace();
    void clear();
    const QString &text() const { return text_; }
    bool isEmpty() const { return text_.isEmpty(); }
    qint64 now() const { return clock_(); }

    // Two characters or more that came at a scanner's pace.
    bool cameAtScannerSpeed() const;
    // A barcode (8 or 13 digits) that came at a scanner's pace.
    bool isScan() const;

private:
    KeyClock clock_;
    QString text_;
    QList<qint64> times_;
};

}
