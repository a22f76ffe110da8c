/*
 * Checks that createObject returns null for each of the three vendor identifiers in this test
 * binary.
 */
#include "platform/automation/Registry.h"
#include <gtest/gtest.h>

TEST(AutomationRegistryWithoutEmulators, VendorServersCannotBeCreated)
{
    for (const char *id : {"Addin.DrvFR", "AddIn.FprnM45", "AddIn.S500Drv"})
        EXPECT_EQ(automation::createObject(QString::fromLatin1(id)), nullptr) << id;
}
