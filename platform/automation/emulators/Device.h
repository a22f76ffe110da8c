#pragma once
#include "Journal.h"
#include <QDateTime>
#include <QHash>
#include <functional>
#include <optional>

namespace automation::emulators {

// A planned failure: the nth call of a method (counted from when it was planned)
// answers code without doing anything, or raises an automation error.
struct Fault {
    QString method;
    int nth = 1;
    int code = 0;
    bool raise = false;
};

// State of one emulated device that outlives the automation objects created
// for it: the journal, planned faults and the device clock. One per identifier.
class Device {
public:
    virtual ~Device() = default;

    Journal &journal() { return m_journal; }

    void injectFault(const Fault &fault);
    void clearFaults();
    // Counts a call of method; the fault planned for it, if this is its call.
    std::optional<Fault> takeFault(const QString &method);

    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }

    // Back to a new device: state, journal, faults and clock.
    virtual void reset();

private:
    struct PlannedFault {
        Fault fault;
        int seen = 0;
    };
    Journal m_journal;
    QList<PlannedFault> m_faults;
    std::function<QDateTime()> m_clock;
};

// Money on the device is held in kopecks.
qint64 toKopecks(double roubles);
double toRoubles(qint64 kopecks);
// price × quantity in kopecks, the price taken to the kopeck first
qint64 lineKopecks(double price, double quantity);

}
