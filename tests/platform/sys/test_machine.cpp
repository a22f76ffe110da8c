/*
 * Tests how sys::Environment reads its KVIRON_ overrides from a variable set. It also tests how
 * computerName, programFolder, programFile and diskComputerId use those overrides or fall back to
 * the machine. Disk identifiers are checked for range and stability, and diskIdFromText for a
 * fixed mapping into 1..999999999. firstDiskSerial runs against fake block-device folders built in
 * a temporary directory.
 */
#include "platform/sys/ComputerName.h"
#include "platform/sys/DiskId.h"
#include "platform/sys/Environment.h"
#include "platform/sys/ProgramFolder.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(Environment, OverridesAreTakenFromTheVariables)
{
    // A fresh QProcessEnvironment is empty, so only the inserted variables are seen.
    QProcessEnvironment variables;
    variables.insert("KVIRON_PROGRAM_DIR", "/opt/kviron");
    variables.insert("KVIRON_COMPUTER_NAME", "KASSA-1");
    variables.insert("KVIRON_DISK_ID", "12345");
    variables.insert("KVIRON_LOCK_DIR", "/run/kv");
    variables.insert("KVIRON_SERVER_ADDRESS", "127.0.0.1:8080");
    variables.insert("KVIRON_DEVICE_EMULATORS", "1");
    variables.insert("KVIRON_SYNC_START_DELAY_MS", "250");
    const sys::Environment env = sys::Environment::fromVariables(variables);
    EXPECT_EQ(env.programDir, QStringLiteral("/opt/kviron"));
    EXPECT_EQ(env.computerName, QStringLiteral("KASSA-1"));
    EXPECT_EQ(env.diskId, QStringLiteral("12345"));
    EXPECT_EQ(env.lockDir, QStringLiteral("/run/kv"));
    EXPECT_EQ(env.serverAddress, QStringLiteral("127.0.0.1:8080"));
    EXPECT_TRUE(env.deviceEmulators);
    EXPECT_EQ(env.syncStartDelayMs, 250);
}

TEST(Environment, UnsetEmptyOrMalformedVariablesAreNoOverride)
{
    QProcessEnvironment variables;
    variables.insert("KVIRON_PROGRAM_DIR", "");
    // A flag takes "1" but not "yes", and a delay must be a number. Anything else counts as not
    // set, and so does an empty string.
    variables.insert("KVIRON_DEVICE_EMULATORS", "yes");
    variables.insert("KVIRON_SYNC_START_DELAY_MS", "soon");
    const sys::Environment env = sys::Environment::fromVariables(variables);
    EXPECT_FALSE(env.programDir);
    EXPECT_FALSE(env.computerName);
    EXPECT_FALSE(env.deviceEmulators);
    EXPECT_FALSE(env.syncStartDelayMs);
}

TEST(ComputerName, HostNameCutToFiftyCharactersUnlessOverridden)
{
    sys::Environment env;
    // The host name is cut at 50 characters, counted as characters, so the Cyrillic name below is
    // kept whole.
    EXPECT_EQ(sys::computerName(env), QSysInfo::machineHostName().left(50));

    env.computerName = QString(60, QLatin1Char('x'));
    EXPECT_EQ(sys::computerName(env), QString(50, QLatin1Char('x')));
    env.computerName = QStringLiteral("АПТЕКА-2");
    EXPECT_EQ(sys::computerName(env), QStringLiteral("АПТЕКА-2"));
}

TEST(ProgramFolder, ExecutableFolderUnlessOverridden)
{
    sys::Environment env;
    EXPECT_EQ(sys::programFolder(env), QCoreApplication::applicationDirPath());

    QTemporaryDir dir;
    // The override is cleaned: sub/.. and the trailing slash vanish, so it compares equal to the
    // folder itself.
    env.programDir = dir.path() + "/sub/../";
    EXPECT_EQ(sys::programFolder(env), dir.path());
    EXPECT_EQ(sys::programFile(QStringLiteral("KvironSync"), env), dir.path() + "/KvironSync");
}

TEST(DiskId, OverrideIsUsedWhenItIsAPositiveInteger)
{
    const struct
    {
        const char *value;
        std::optional<qint64> id;
    } cases[] = {{"12345", 12345}, {" 907 ", 907}, {"0", std::nullopt}, {"-5", std::nullopt}, {"abc", std::nullopt}, {"12a", std::nullopt}};
    for (const auto &c : cases) {
        sys::Environment env;
        env.diskId = QString::fromLatin1(c.value);
        EXPECT_EQ(sys::diskComputerId(env), c.id) << c.value;
    }
}

TEST(DiskId, MachineIdentifierIsPositiveStableAndFitsWhenReversed)
{
    const std::optional<qint64> id = sys::diskComputerId(sys::Environment());
    if (!id)
        GTEST_SKIP() << "no disk serial and no machine id on this machine";
    EXPECT_GT(*id, 0);
    EXPECT_LE(*id, 999999999);
    // Two calls on the same machine give the same id.
    EXPECT_EQ(sys::diskComputerId(sys::Environment()), id);
}

TEST(DiskId, TextHashIsFixedAndInRange)
{
    EXPECT_EQ(sys::diskIdFromText("WD-WCC4N1234567"), sys::diskIdFromText("WD-WCC4N1234567"));
    EXPECT_NE(sys::diskIdFromText("WD-WCC4N1234567"), sys::diskIdFromText("WD-WCC4N1234568"));
    // The empty text maps to 14695981039346656037 mod 999999999 plus 1, which pins the exact
    // mapping.
    EXPECT_EQ(sys::diskIdFromText(""), 14695981039346656037ULL % 999999999ULL + 1);
    for (const QByteArray &text : {QByteArray("a"), QByteArray("0123456789abcdef0123456789abcdef")}) {
        const qint64 id = sys::diskIdFromText(text);
        EXPECT_GE(id, 1);
        EXPECT_LE(id, 999999999);
    }
}

void writeFile(const QString &path, const QByteArray &content)
{
    // Creates the parent folders, so nested paths such as nvme0n1/device/serial can be written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

TEST(DiskId, FirstPhysicalDiskSerialIsRead)
{
    QTemporaryDir sysBlock;
    writeFile(sysBlock.filePath("loop0/serial"), "LOOP");
    writeFile(sysBlock.filePath("dm-0/serial"), "MAPPER");
    writeFile(sysBlock.filePath("nvme0n1/device/serial"), "  S4EWNX0N123456  \n");
    writeFile(sysBlock.filePath("sda/device/serial"), "LATER");
    // loop0 and dm-0 are passed over, nvme0n1 is taken before sda, and the serial is trimmed of
    // spaces and the newline.
    EXPECT_EQ(sys::firstDiskSerial(sysBlock.path()), QByteArray("S4EWNX0N123456"));

    QTemporaryDir noSerial;
    writeFile(noSerial.filePath("loop0/serial"), "LOOP");
    writeFile(noSerial.filePath("vda/size"), "100");
    // A disk without a serial yields nothing, yet does not stop the search: once vdb gets a serial
    // at its top level, that serial is returned.
    EXPECT_EQ(sys::firstDiskSerial(noSerial.path()), std::nullopt);
    writeFile(noSerial.filePath("vdb/serial"), "virtio-2\n");
    EXPECT_EQ(sys::firstDiskSerial(noSerial.path()), QByteArray("virtio-2"));
}

}
