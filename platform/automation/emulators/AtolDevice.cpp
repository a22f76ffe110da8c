#include "AtolDevice.h"

namespace automation::emulators {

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
