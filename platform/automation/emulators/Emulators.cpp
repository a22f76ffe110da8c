/*
 * Binds each programmatic identifier to a factory that builds a new emulator over its default
 * device, and returns those devices to their new state.
 */
#include "platform/automation/emulators/Emulators.h"
#include "platform/automation/Registry.h"
#include "platform/automation/emulators/DrvFrEmulator.h"
#include "platform/automation/emulators/FprnM45Emulator.h"
#include "platform/automation/emulators/S500Emulator.h"

namespace automation::emulators {

void registerAll(Registry &registry)
{
    registry.add(QString::fromLatin1(ShtrihProgId), [] { return std::make_unique<DrvFrEmulator>(); });
    registry.add(QString::fromLatin1(AtolProgId), [] { return std::make_unique<FprnM45Emulator>(); });
    registry.add(QString::fromLatin1(S500ProgId), [] { return std::make_unique<S500Emulator>(); });
}

void resetAll()
{
    // Emulators that hold a reference to one of these devices see the reset state.
    shtrihDevice().reset();
    atolDevice().reset();
    s500Device().reset();
}

}
