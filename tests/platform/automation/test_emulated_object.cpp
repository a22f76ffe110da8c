/*
 * Checks behaviour common to emulated automation objects, using the Shtrih object. Each device
 * journals writes, reads and calls; unknown members raise Error. Injected faults either return a
 * code or raise, counted from the moment of injection. Register contents live in the device rather
 * than the object, so they outlive it.
 */
#include "platform/automation/Registry.h"
#include "platform/automation/emulators/Emulators.h"
#include <gtest/gtest.h>

using namespace automation;
using namespace automation::emulators;

namespace {
struct EmulatedObjectTest : ::testing::Test
{
    // Member initialisers run when the fixture is constructed, before SetUp, so dev and fr are
    // obtained before resetAll is called.
    void SetUp() override { resetAll(); }
    ShtrihDevice &dev = shtrihDevice();
    ObjectPtr fr = createObject(QString::fromLatin1(ShtrihProgId));
};
}

TEST_F(EmulatedObjectTest, JournalRecordsWritesReadsAndCallsInOrder)
{
    fr->setProperty(QStringLiteral("Password"), 30);
    EXPECT_EQ(fr->call(QStringLiteral("Connect")), 0);
    fr->call(QStringLiteral("getecrstatus")); // names without regard to case
    EXPECT_EQ(fr->property(QStringLiteral("ECRMode")).toInt(), ShtrihDevice::ShiftClosed);
    // Journal lines are tagged W for a property write, C for a call with its result code, and R
    // for a read with its value, with names as the caller spelled them. calls() lists only the
    // method names.
    EXPECT_EQ(dev.journal().lines(), QStringList({"W Password=30", "C Connect=0", "C getecrstatus=0", "R ECRMode=4"}));
    EXPECT_EQ(dev.journal().calls(), QStringList({"Connect", "getecrstatus"}));
}

TEST_F(EmulatedObjectTest, UnknownMembersRaise)
{
    EXPECT_THROW(fr->setProperty(QStringLiteral("NoSuchThing"), 1), Error);
    EXPECT_THROW(fr->property(QStringLiteral("NoSuchThing")), Error);
    EXPECT_THROW(fr->call(QStringLiteral("NoSuchMethod")), Error);
}

TEST_F(EmulatedObjectTest, FaultHitsTheNthCallOnlyAndDoesNothing)
{
    fr->call(QStringLiteral("Connect"));
    // The fault names the method, which call of it to hit, and the code to return. The second
    // PrintString answers the code without printing, and the third prints "два", so the tape holds
    // each string once.
    dev.injectFault({QStringLiteral("PrintString"), 2, 0x6B});
    fr->setProperty(QStringLiteral("StringForPrinting"), QStringLiteral("один"));
    EXPECT_EQ(fr->call(QStringLiteral("PrintString")), 0);
    fr->setProperty(QStringLiteral("StringForPrinting"), QStringLiteral("два"));
    EXPECT_EQ(fr->call(QStringLiteral("PrintString")), 0x6B);
    EXPECT_EQ(fr->property(QStringLiteral("ResultCode")).toInt(), 0x6B);
    EXPECT_EQ(fr->property(QStringLiteral("ResultCodeDescription")).toString(), QStringLiteral("Нет чековой ленты"));
    EXPECT_EQ(fr->call(QStringLiteral("PrintString")), 0);
    EXPECT_EQ(dev.tape, QStringList({"один", "два"}));
}

TEST_F(EmulatedObjectTest, RaisedFaultThrows)
{
    // The fourth field set to true makes the fault throw Error instead of returning a code. It
    // hits only the first Connect.
    dev.injectFault({QStringLiteral("Connect"), 1, -1, true});
    EXPECT_THROW(fr->call(QStringLiteral("Connect")), Error);
    EXPECT_EQ(fr->call(QStringLiteral("Connect")), 0);
}

TEST_F(EmulatedObjectTest, DeviceStateOutlivesTheObject)
{
    fr->call(QStringLiteral("Connect"));
    fr->setProperty(QStringLiteral("Summ1"), 150.25);
    ASSERT_EQ(fr->call(QStringLiteral("CashIncome")), 0);
    // Dropping the object keeps the device's registers. A new object must connect again, but it
    // reads back the 150.25 stored as 15025 hundredths.
    fr.reset();
    auto next = createObject(QString::fromLatin1(ShtrihProgId));
    EXPECT_EQ(next->call(QStringLiteral("GetCashReg")), ShtrihDevice::NoLink); // a new object is not connected
    next->call(QStringLiteral("Connect"));
    next->setProperty(QStringLiteral("RegisterNumber"), ShtrihDevice::CashRegister);
    ASSERT_EQ(next->call(QStringLiteral("GetCashReg")), 0);
    EXPECT_DOUBLE_EQ(next->property(QStringLiteral("ContentsOfCashRegister")).toDouble(), 150.25);
    EXPECT_EQ(dev.reg(ShtrihDevice::CashRegister), 15025);
}

TEST_F(EmulatedObjectTest, FaultAtTheNthCallOrAccessOfAnyMember)
{
    fr->call(QStringLiteral("Connect"));
    dev.injectFault({QString(), 2, 0x6B}); // any method: the second call from now
    EXPECT_EQ(fr->call(QStringLiteral("Beep")), 0);
    fr->setProperty(QStringLiteral("Password"), 30); // properties do not count
    EXPECT_EQ(fr->call(QStringLiteral("GetECRStatus")), 0x6B);

    dev.injectFault({QString(), 3, 0, true, true}); // any access: the third from now raises
    fr->setProperty(QStringLiteral("Summ1"), 1.0);
    fr->property(QStringLiteral("Summ1"));
    // The write and read of Summ1 just above are the first two accesses. This write is the third,
    // so it raises before storing.
    EXPECT_THROW(fr->setProperty(QStringLiteral("Summ1"), 2.0), Error);
    EXPECT_DOUBLE_EQ(fr->property(QStringLiteral("Summ1")).toDouble(), 1.0); // the raised write stored nothing
    dev.injectFault({QString(), 1, 0, true, true});
    // A count of 1 makes the very next access raise, here a read; the Beep call after it is no
    // longer affected.
    EXPECT_THROW(fr->property(QStringLiteral("ECRMode")), Error);
    EXPECT_EQ(fr->call(QStringLiteral("Beep")), 0);
}
