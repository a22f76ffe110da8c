#pragma once
#include "data/inventory/counting/ScanBuffer.h"

#include <QString>

namespace counting {

// A number entered into one field of the found-goods dialog (packs, parts, prices), as the
// sheet's numeric cells take one: a barcode that came at a scanner's pace is a scan, not a
// number, and a value above kBigValueLimit is refused. Either way the field gets back what
// it held when the entry began.
class NumberEntry
{
public:
    enum class Verdict {
        Taken,
        Scan,
        TooBig
    };

    explicit NumberEntry(KeyClock clock = steadyKeyClock()) : keys_(std::move(clock)) {}

    // The field is entered holding `text`.
    void begin(const QString &text);
    // The field has the focus back with its window: an entry under way goes on.
    void resume(const QString &text)
    {
        if (keys_.isEmpty())
            begin(text);
    }
    // A key pressed in the field (characters only count).
    void key(QChar c) { keys_.type(c); }
    // The field is left, or Enter pressed, holding `text`: a taken value begins the next entry.
    Verdict finish(const QString &text);
    // What the field held when the entry began: put back after a refusal.
    const QString &kept() const { return kept_; }

    static Verdict check(const QString &text, const ScanBuffer &keys);

private:
    ScanBuffer keys_;
    QString kept_;
};

}
