#include "platform/automation/Registry.h"
#include <gtest/gtest.h>

static const bool emulatorsOff = qunsetenv("KVIRON_DEVICE_EMULATORS");

TEST(AutomationRegistryWithoutEmulators, VendorServersCannotBeCreated)
{
    for (const char *id : {"Addin.DrvFR", "AddIn.FprnM45", "AddIn.S500Drv"})
        EXPECT_EQ(automation::createObject(QString::fromLatin1(id)), nullptr) << id;
}
