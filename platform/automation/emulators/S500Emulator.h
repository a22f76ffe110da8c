/*
 * Exposes the printer as an automation object over a shared S500Device. The connection flag
 * belongs to each emulator, while tape, beeps and paper belong to the device.
 */
#pragma once
#include "platform/automation/emulators/EmulatedObject.h"
#include "platform/automation/emulators/S500Device.h"

namespace automation::emulators {

// The automation object "AddIn.S500Drv" over the shared printer.
class S500Emulator : public EmulatedObject
{
public:
    explicit S500Emulator(S500Device &device = s500Device());

protected:
    QString describe(int code) const override;

private:
    int print(bool wide);
    int ready() const { return m_connected ? 0 : S500Device::NoLink; }

    S500Device &d;
    bool m_connected = false;
};

}
