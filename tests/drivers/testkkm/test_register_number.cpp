/*
 * Tests the reading of the machine's disk identifier. It comes from a device serial file under a
 * sys/block-style folder and is cached per folder, so rewriting the file does not change the
 * result. Without the environment override, each TNoneKKM connection and kkm::diskRegisterNumber
 * give the number derived from the identifier of the real machine.
 */
#include "drivers/UDiskRegisterNumber.h"
#include "drivers/UNoneKKM.h"

#include "platform/sys/DiskId.h"
#include "platform/sys/Environment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Creates sda/device/serial under the given root; ASSERT returns early if the folders or the file
// cannot be made.
void writeSerial(const QTemporaryDir &sysBlock, const QByteArray &serial)
{
    ASSERT_TRUE(QDir(sysBlock.path()).mkpath(QStringLiteral("sda/device")));
    QFile file(sysBlock.filePath(QStringLiteral("sda/device/serial")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(serial);
}

}

TEST(MachineDiskId, IsReadOncePerFolder)
{
    QTemporaryDir first;
    writeSerial(first, "WD-FIRST");
    const std::optional<qint64> id = sys::machineDiskId(first.path());
    EXPECT_EQ(id, sys::diskIdFromText("WD-FIRST"));
    writeSerial(first, "WD-SWAPPED");
    // The serial was rewritten, but the first read is cached for this folder.
    EXPECT_EQ(sys::machineDiskId(first.path()), id);

    QTemporaryDir second;
    writeSerial(second, "WD-SWAPPED");
    // A new folder is read afresh, so it sees the new serial.
    EXPECT_EQ(sys::machineDiskId(second.path()), sys::diskIdFromText("WD-SWAPPED"));
}

TEST(TestRegister, EveryDriverGivesTheNumberOfTheMachinesDisk)
{
    // Without the override the number comes from the machine: a driver made for each
    // payment gives the same text as the first.
    auto &env = const_cast<sys::Environment &>(sys::Environment::current());
    const std::optional<QString> saved = env.diskId;
    // Without the override, the driver falls back to reading the machine's disk.
    env.diskId.reset();
    const QString expected = kkm::registerNumberFromDiskId(sys::machineDiskId());
    for (int payment = 0; payment < 3; ++payment) {
        TNoneKKM kkm(30, "Касса", 0, false);
        ASSERT_TRUE(kkm.DriverConnect("COM1", 115200, 50));
        EXPECT_EQ(kkm.GetKKMNumber(), expected) << payment;
        // The free function and every new driver agree, whichever is called first.
        EXPECT_EQ(kkm::diskRegisterNumber(), expected) << payment;
    }
    env.diskId = saved;
}
