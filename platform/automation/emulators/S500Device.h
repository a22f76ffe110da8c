#pragma once
#include "platform/automation/emulators/Device.h"
#include <QStringList>

namespace automation::emulators {

// Emulated Shtrih-500 receipt printer ("AddIn.S500Drv").
class S500Device : public Device
{
public:
    enum Code {
        NoLink = -1,
        NoPaper = 0x6B
    };

    int comNumber = 0;     // 0: answers on any port
    int baudRateCode = -1; // -1: answers at any speed
    bool paperPresent = true;
    int beeps = 0;
    QStringList tape; // wide lines start with "@"

    void reset() override { *this = S500Device(); }
};

S500Device &s500Device();

}
