#include "data/receipt/JournalSlot.h"
#include "platform/sys/InstanceLock.h"

#include <map>
#include <optional>

namespace {

constexpr int kSlots = 64;

struct HeldSlot
{
    QString stem;
    std::optional<sys::InstanceLock> lock;
};

// One slot per prefix for the life of the process (UI thread only).
std::map<QString, HeldSlot> &heldSlots()
{
    static std::map<QString, HeldSlot> held;
    return held;
}

} // namespace

QString receipt::instanceStem(const QString &prefix)
{
    auto &taken = heldSlots();
    if (const auto held = taken.find(prefix); held != taken.end())
        return held->second.stem;
    HeldSlot slot;
    for (int n = 0; n < kSlots && slot.stem.isEmpty(); ++n) {
        const QString stem = prefix + QLatin1Char('.') + QString::number(n);
        if (auto lock = sys::InstanceLock::tryAcquireFile(stem + QStringLiteral(".lock"))) {
            // A lock file that cannot be made holds nothing: the journal beside it cannot be written either.
            slot.stem = stem;
            slot.lock = std::move(lock);
        }
    }
    if (slot.stem.isEmpty())
        return {}; // every slot taken: no journal
    return taken.emplace(prefix, std::move(slot)).first->second.stem;
}
