#pragma once
#include "platform/automation/emulators/AtolDevice.h"
#include "platform/automation/emulators/S500Device.h"
#include "platform/automation/emulators/ShtrihDevice.h"

namespace automation {
class Registry;
}

namespace automation::emulators {

inline constexpr const char *ShtrihProgId = "Addin.DrvFR";
inline constexpr const char *AtolProgId = "AddIn.FprnM45";
inline constexpr const char *S500ProgId = "AddIn.S500Drv";

// Registers the three device emulators under their programmatic identifiers.
void registerAll(Registry &registry);
// Every emulated device back to its new state.
void resetAll();

}
