/*
 * Keeps the faults planned for an emulated device and hands out each one on the access it targets,
 * together with the clock's fallback and the kopeck conversion.
 */
#include "platform/automation/emulators/Device.h"

namespace automation::emulators {

void Device::injectFault(const Fault &fault) { m_faults.append({fault, 0}); }

void Device::clearFaults() { m_faults.clear(); }

std::optional<Fault> Device::takeFault(const QString &member, bool isCall)
{
    for (int i = 0; i < m_faults.size(); ++i) {
        auto &planned = m_faults[i];
        // A fault without a method counts every call, and property reads and writes too when
        // accesses is set; a named fault counts only calls of that method, ignoring case.
        const bool counted =
            planned.fault.method.isEmpty() ? isCall || planned.fault.accesses : isCall && planned.fault.method.compare(member, Qt::CaseInsensitive) == 0;
        if (!counted)
            continue;
        // With nth 2 the second counted access takes the fault, which is removed so it fires once.
        // The scan stops there, so later planned faults do not count this access.
        if (++planned.seen == planned.fault.nth) {
            const Fault fault = planned.fault;
            m_faults.removeAt(i);
            return fault;
        }
    }
    return std::nullopt;
}

void Device::reset()
{
    m_journal.clear();
    m_faults.clear();
    m_clock = nullptr;
}

double toRoubles(qint64 kopecks) { return double(kopecks) / 100.0; }

}
