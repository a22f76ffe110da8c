/*
 * Derives the register's reported mode and the signed shift total from device state, and holds the
 * one process-wide device.
 */
#include "platform/automation/emulators/ShtrihDevice.h"

namespace automation::emulators {

int ShtrihDevice::mode() const
{
    // A forced mode wins over an open receipt, and an open receipt wins over the shift state.
    if (forcedMode)
        return *forcedMode;
    if (receipt != NoReceipt)
        return DocumentOpenMode;
    if (!shiftOpened)
        return ShiftClosed;
    return shiftExpired() ? ShiftExpiredMode : ShiftOpen;
}

qint64 ShtrihDevice::netShiftSales() const
{
    static const int signs[4] = {1, -1, -1, 1};
    qint64 sum = 0;
    for (int r = FirstShiftRegister; r <= LastShiftRegister; ++r)
        sum += signs[(r - FirstShiftRegister) % 4] * reg(r);
    return sum;
}

void ShtrihDevice::reset() { *this = ShtrihDevice(); }

ShtrihDevice &shtrihDevice()
{
    static ShtrihDevice device;
    return device;
}

}
