#include "Device.h"
#include <cmath>

namespace automation::emulators {

void Device::injectFault(const Fault &fault) { m_faults.append({fault, 0}); }

void Device::clearFaults() { m_faults.clear(); }

std::optional<Fault> Device::takeFault(const QString &method)
{
    for (int i = 0; i < m_faults.size(); ++i) {
        auto &planned = m_faults[i];
        if (planned.fault.method.compare(method, Qt::CaseInsensitive) != 0)
            continue;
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

qint64 toKopecks(double roubles) { return std::llround(roubles * 100.0); }

double toRoubles(qint64 kopecks) { return double(kopecks) / 100.0; }

qint64 lineKopecks(double price, double quantity)
{
    return std::llround(double(toKopecks(price)) * quantity);
}

}
