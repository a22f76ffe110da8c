#include "AtolDevice.h"

namespace automation::emulators {

bool AtolDevice::shiftExpired() const
{
    return shiftOpened && shiftOpenedAt.secsTo(now()) > 24 * 3600;
}

int AtolDevice::readAdvancedMode()
{
    if (busyReads > 0) {
        --busyReads;
        return 5;
    }
    return advancedMode;
}

void AtolDevice::openShiftIfClosed()
{
    if (shiftOpened)
        return;
    shiftOpened = true;
    shiftOpenedAt = now();
}

void AtolDevice::reset()
{
    *this = AtolDevice();
}

AtolDevice &atolDevice()
{
    static AtolDevice device;
    return device;
}

}
