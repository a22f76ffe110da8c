/*
 * Checks the automation registry in two ways. The process-wide createObject finds emulators by
 * identifier in any letter case and returns null for an unknown one. A separately constructed
 * Registry gains servers from emulators::registerAll and loses them through remove.
 */
#include "platform/automation/Registry.h"
#include "platform/automation/emulators/Emulators.h"
#include <gtest/gtest.h>

using namespace automation;

TEST(AutomationRegistry, EmulatorsRegisteredByIdentifierWithoutRegardToCase)
{
    // The first two identifiers differ only in letter case, so both must resolve to an object.
    for (const char *id : {"Addin.DrvFR", "ADDIN.DRVFR", "AddIn.FprnM45", "AddIn.S500Drv"})
        EXPECT_NE(createObject(QString::fromLatin1(id)), nullptr) << id;
    EXPECT_EQ(createObject(QStringLiteral("AddIn.Unknown")), nullptr);
}

TEST(AutomationRegistry, OwnRegistryAddsAndRemovesServers)
{
    Registry registry;
    // A freshly constructed Registry does not yet hold DrvFR, unlike the global lookup in the test
    // above.
    EXPECT_FALSE(registry.contains(QStringLiteral("Addin.DrvFR")));
    emulators::registerAll(registry);
    EXPECT_TRUE(registry.contains(QStringLiteral("addin.drvfr")));
    // Removal also ignores case: a differently capitalised identifier removes the same entry, and
    // create then returns null.
    registry.remove(QStringLiteral("Addin.DRVFR"));
    EXPECT_EQ(registry.create(QStringLiteral("Addin.DrvFR")), nullptr);
}
