/*
 * Judges each entry of a numeric field, checking for a scan before checking for a too-big value. A
 * taken value becomes the kept text for the next entry, while a refused one keeps the old text.
 */
#include "data/inventory/counting/NumberEntry.h"
#include "data/inventory/counting/CountingRules.h"
#include "data/text/TextUtils.h"

namespace counting {

void NumberEntry::begin(const QString &text)
{
    kept_ = text;
    keys_.clear();
}

NumberEntry::Verdict NumberEntry::check(const QString &text, const ScanBuffer &keys)
{
    if (keys.isScan())
        return Verdict::Scan;
    if (isBigValue(StrToFloatAnySep(text.trimmed())))
        return Verdict::TooBig;
    return Verdict::Taken;
}

NumberEntry::Verdict NumberEntry::finish(const QString &text)
{
    const Verdict verdict = check(text, keys_);
    if (verdict == Verdict::Taken)
        begin(text);
    else
        keys_.clear();
    return verdict;
}

}
