#pragma once
#include "platform/automation/emulators/Device.h"
#include <QStringList>

namespace automation::emulators {

// What the emulated fiscal registers share: the shift and its 24-hour age, the
// open receipt, the printing sub-mode and the printed tape.
class FiscalDevice : public Device
{
public:
    enum Receipt {
        NoReceipt = 0,
        SaleReceipt = 1,
        ReturnReceipt = 2
    };
    static constexpr int PrintingSubMode = 5;

    // Configuration: status reads that answer "printing" after each printing operation.
    int busyAfterPrint = 0;

    // State
    int advancedMode = 0; // a lasting sub-mode (paper out, waiting for the operator ...)
    int busy = 0;
    bool shiftOpened = false;
    QDateTime shiftOpenedAt;
    Receipt receipt = NoReceipt;
    qint64 receiptTotal = 0;
    QStringList tape; // every printed line; wide lines start with "@" where the device knows them

    bool shiftExpired() const;
    void openShiftIfClosed();
    // One read of the sub-mode.
    int readAdvancedMode();
    void printed() { busy = busyAfterPrint; }
    // Adds kopecks to an open receipt of that kind, opening it (and the shift) when none is open;
    // false when a receipt of the other kind is open.
    bool addToReceipt(Receipt kind, qint64 kopecks);
    // The open receipt ends (closed or cancelled) with this line on the tape.
    void endReceipt(const QString &tapeLine);
};

}
