/*
 * Keeps the shift, open receipt and busy countdown that the fiscal emulators update as they
 * register, close and print.
 */
#include "platform/automation/emulators/FiscalDevice.h"

namespace automation::emulators {

// Strictly more than 24 hours: a shift opened exactly 86400 seconds ago has not expired, and a
// closed shift never expires.
bool FiscalDevice::shiftExpired() const { return shiftOpened && shiftOpenedAt.secsTo(now()) > 24 * 3600; }

void FiscalDevice::openShiftIfClosed()
{
    if (shiftOpened)
        return;
    shiftOpened = true;
    shiftOpenedAt = now();
}

int FiscalDevice::readAdvancedMode()
{
    // With busyAfterPrint 2, the two reads after a print answer PrintingSubMode and the third
    // answers advancedMode.
    if (busy > 0) {
        --busy;
        return PrintingSubMode;
    }
    return advancedMode;
}

bool FiscalDevice::addToReceipt(Receipt kind, qint64 kopecks)
{
    if (receipt != NoReceipt && receipt != kind)
        return false;
    // The first line of a receipt opens the shift; the shift's age is not checked here.
    openShiftIfClosed();
    receipt = kind;
    receiptTotal += kopecks;
    printed();
    return true;
}

void FiscalDevice::endReceipt(const QString &tapeLine)
{
    receipt = NoReceipt;
    receiptTotal = 0;
    tape << tapeLine;
    printed();
}

}
