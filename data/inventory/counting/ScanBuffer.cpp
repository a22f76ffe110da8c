/*
 * Records key characters with their times from a replaceable clock, and tells a scanned barcode
 * from a typed one by the average gap between its keys.
 */
#include "data/inventory/counting/ScanBuffer.h"
#include "data/text/TextUtils.h"

#include <chrono>

namespace counting {

bool isSearchKeyChar(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z'))
        return true;
    if (u >= u'А' && u <= u'я')
        return true;
    switch (u) {
    case u' ':
    case u'%':
    case u'*':
    case u',':
    case u'-':
    case u'.':
    case u'/':
    case u';':
    case u'\\': return true;
    default: return false;
    }
}

qint64 SteadyKeyTime::nowMs() const
{
    using namespace std::chrono;
    return qint64(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

KeyClock steadyKeyClock()
{
    return [] { return KeyTimeSlot::get().nowMs(); };
}

// An empty function falls back to the process key time, so an empty std::function is never called.
ScanBuffer::ScanBuffer(KeyClock clock) : clock_(clock ? std::move(clock) : steadyKeyClock()) {}

bool ScanBuffer::type(QChar c) { return type(c, clock_()); }

bool ScanBuffer::type(QChar c, qint64 atMs)
{
    // A refused character is neither appended nor stamped, which keeps text_ and times_ the same
    // length.
    if (!isSearchKeyChar(c))
        return false;
    text_ += c;
    times_.append(atMs);
    return true;
}

void ScanBuffer::backspace()
{
    text_.chop(1);
    if (!times_.isEmpty())
        times_.removeLast();
}

void ScanBuffer::clear()
{
    text_.clear();
    times_.clear();
}

bool ScanBuffer::cameAtScannerSpeed() const
{
    // With 13 keys the 12 gaps may total 12 × 40 = 480 ms, so keys stamped from 0 ms to 450 ms
    // pass and keys from 0 ms to 600 ms do not, however unevenly the gaps fall.
    if (times_.size() < 2)
        return false;
    // The average gap: one stall of the window in the middle of a scan does not make it typed.
    return times_.last() - times_.first() <= (times_.size() - 1) * kScannerKeyGapMs;
}

bool ScanBuffer::isScan() const { return IsBarcode(text_) && cameAtScannerSpeed(); }

}
