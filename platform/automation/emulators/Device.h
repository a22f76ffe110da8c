#pragma once
#include "platform/automation/emulators/Journal.h"
#include "platform/sys/Money.h"
#include <QDateTime>
#include <QHash>
#include <functional>
#include <optional>

namespace automation::emulators {

// A planned failure: the nth call of a method (counted from when it was planned)
// answers code without doing anything, or raises an automation error. An empty
// method counts every call; with accesses it counts property reads and writes as
// well, and a read or write it hits always raises (it has no code to answer).
struct Fault
{
    QString method;
    int nth = 1;
    int code = 0;
    bool raise = false;
    bool accesses = false;
};

// State of one emulated device that outlives the automation objects created
// for it: the journal, planned faults and the device clock. One per identifier.
class Device
{
public:
    virtual ~Device() = default;

    Journal &journal() { return m_journal; }

    void injectFault(const Fault &fault);
    void clearFaults();
    // Counts a call of method (isCall) or a read or write of a property; the
    // fault planned for it, if this is its access.
    std::optional<Fault> takeFault(const QString &member, bool isCall);

    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }

    // Back to a new device: state, journal, faults and clock.
    virtual void reset();

private:
    struct PlannedFault
    {
        Fault fault;
        int seen = 0;
    };
    Journal m_journal;
    QList<PlannedFault> m_faults;
    std::function<QDateTime()> m_clock;
};

// Money on the device is held in kopecks, line amounts by the one rule of money::lineAmount.
using money::lineAmount;
using money::toKopecks;
double toRoubles(qint64 kopecks);

}
