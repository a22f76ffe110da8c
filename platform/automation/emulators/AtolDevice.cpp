/*
 * Gives the emulated ATOL register a reset, a device count read from its settings text, and one
 * shared instance.
 */
#include "platform/automation/emulators/AtolDevice.h"

namespace automation::emulators {

// Assigning a new AtolDevice returns the configuration, the state and the base device's journal,
// faults and clock to their defaults.
void AtolDevice::reset() { *this = AtolDevice(); }

int AtolDevice::deviceCount() const
{
    for (const QString &line : devicesSettings.split(QLatin1Char('\n'))) {
        const QString entry = line.trimmed();
        // The trim removes the "\r" of each line, so the default settings give 1; a negative count
        // gives 0.
        if (entry.startsWith(QLatin1String("Count=")))
            return qMax(0, entry.mid(6).toInt());
    }
    return 0;
}

AtolDevice &atolDevice()
{
    static AtolDevice device;
    return device;
}

}
