/*
 * Tests the program's self-update against a fake web service on loopback: the ver.ini descriptor
 * that decides whether an update is offered, the signed zip archive that downloadAndInstall
 * fetches, checks and installs, and install's file moves inside a temporary folder. Each fixture
 * test generates its own libsodium signing key pair, puts the public half in place of the built-in
 * key and restores the old key in TearDown. A signature file is the detached signature over
 * selfupdate::signedContent(version, archive) followed by the version text, and the table cases
 * break one part of that at a time. Every refused case expects the files untouched and exactly one
 * error box.
 */
#include "tests/common/FileTraps.h"
#include "tests/workplace/support/LockedPath.h"
#include "tests/workplace/support/TestFiles.h"
#include "workplace/update/SelfUpdate.h"

#include "tests/fakes/webservice/FakeWebService.h"
#include "data/net/NetTimeouts.h"
#include "data/net/WebServiceAddress.h"
#include "platform/sys/ZipWriter.h"
#include "platform/ui/RecordingMessageService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <sodium.h>

namespace {

using testfiles::contentOf;
using testfiles::put;

// Paths the fake service answers on; the archive and signature paths are taken from selfupdate so
// the fake replies sit where the update code requests them.
const QString kVerIni = QStringLiteral("/downloads/Zizudivezur/ver.ini");
const QString kArchive = QString::fromLatin1(selfupdate::kArchivePath);
const QString kSignature = QString::fromLatin1(selfupdate::kSignaturePath);
const QByteArray kNewer = "1.0.0.2"; // above the running 1.0.0.1

// The web service on loopback, with this test's own signing key pair.
class UpdateTest : public ::testing::Test
{
protected:
    // Order matters: sodium_init (0 or 1 on success, -1 on failure) before any key is made, the
    // old key saved before the test key replaces it, and the service listening before its address
    // is handed to net.
    void SetUp() override
    {
        ASSERT_GE(sodium_init(), 0);
        crypto_sign_keypair(publicKey_, secretKey_);
        previousKey_ = selfupdate::publicKey();
        selfupdate::setPublicKey(QByteArray(reinterpret_cast<const char *>(publicKey_), sizeof publicKey_));
        ASSERT_TRUE(service_.listen());
        net::setWebServiceAddress(service_.address());
    }
    // Undoes SetUp so later tests see no web service address and the key that was in place before.
    void TearDown() override
    {
        net::setWebServiceAddress({});
        selfupdate::setPublicKey(previousKey_);
    }

    // The signature file of an archive whose program has `version`.
    QByteArray signatureFile(const QByteArray &archive, const QByteArray &version = kNewer) const
    {
        return sign(selfupdate::signedContent(QString::fromLatin1(version), archive)) + version;
    }
    QByteArray sign(const QByteArray &data) const
    {
        // The length output of crypto_sign_detached may be null because a detached signature is
        // always crypto_sign_BYTES long.
        QByteArray signature(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr, reinterpret_cast<const unsigned char *>(data.constData()),
                             quint64(data.size()), secretKey_);
        return signature;
    }
    void serveDescriptor(const QByteArray &text) { service_.setReply(kVerIni, {200, text}); }
    // With no signature given, the signature path answers 404, which is the unsigned-archive case.
    void serveArchive(const QByteArray &archive, std::optional<QByteArray> signature)
    {
        service_.setReply(kArchive, {200, archive, "application/zip"});
        if (signature)
            service_.setReply(kSignature, {200, *signature, "application/octet-stream"});
        else
            service_.setStatus(kSignature, 404);
    }

    // Boxes shown during a test are read back from messages_.shown, each with its text and icon.
    fakews::FakeWebService service_;
    ui::ScopedMessageFake messages_;

private:
    // Fresh key pair per test; the secret half stays in the fixture and is used only by sign, the
    // public half goes to selfupdate.
    unsigned char publicKey_[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey_[crypto_sign_SECRETKEYBYTES];
    QByteArray previousKey_;
};

// --- descriptor -----------------------------------------------------------------

struct DescriptorCase
{
    const char *name;
    QByteArray body; // empty: the service answers 500
    bool offered;
};
// Lets gtest print a case by its name rather than its raw bytes.
void PrintTo(const DescriptorCase &c, std::ostream *os) { *os << c.name; }

class DescriptorTable : public UpdateTest, public ::testing::WithParamInterface<DescriptorCase>
{};

TEST_P(DescriptorTable, EnablesUpdateExactlyWhenOffered)
{
    const DescriptorCase &c = GetParam();
    // An empty body stands for the service failing with 500, which is the ServiceDown case.
    if (c.body.isEmpty())
        service_.setStatus(kVerIni, 500);
    else
        serveDescriptor(c.body);
    EXPECT_EQ(selfupdate::updateOffered(service_.address()), c.offered);
    // Exactly one request: the check neither retries nor skips the fetch, whatever the body.
    ASSERT_EQ(service_.requestsTo(kVerIni).size(), 1);
    EXPECT_TRUE(messages_.shown.isEmpty());
}

// The running version as built in; a LastVersion equal to it after trimming blanks withholds the
// offer.
const QByteArray kRunning = QByteArrayLiteral(KVIRON_VERSION);

// The rows show the rules: any other LastVersion is offered, even a lower one; LastConfig must be
// exactly 1 with no trailing blank; CRLF endings and any letter case of the names are accepted; a
// 500 offers nothing.
INSTANTIATE_TEST_SUITE_P(Descriptors, DescriptorTable,
                         ::testing::Values(DescriptorCase{"EqualVersionWithBlanks", "LastVersion=  " + kRunning + " \nLastConfig=1\n", false},
                                           DescriptorCase{"OtherVersion", "LastVersion=99.0.0.1\nLastConfig=1\n", true},
                                           DescriptorCase{"LowerVersionStillOffered", "LastVersion=0.0.0.1\nLastConfig=1\n", true},
                                           DescriptorCase{"ConfigWithTrailingBlank", "LastVersion=99.0.0.1\nLastConfig=1 \n", false},
                                           DescriptorCase{"ConfigMissing", "LastVersion=99.0.0.1\n", false},
                                           DescriptorCase{"ConfigNotOne", "LastVersion=99.0.0.1\nLastConfig=0\n", false},
                                           DescriptorCase{"CrLfLines", "LastVersion=99.0.0.1\r\nLastConfig=1\r\n", true},
                                           DescriptorCase{"NamesInOtherCase", "lastversion=99.0.0.1\nLASTCONFIG=1\n", true},
                                           DescriptorCase{"ServiceDown", {}, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// descriptorValue takes the first line whose name matches regardless of case and returns all text
// after that line's first equals sign, so LastVersion=a=b gives a=b and the later LastVersion line
// is ignored; a missing name gives a null QString.
TEST(Descriptor, ValueIsTextAfterFirstEqualsOfFirstMatch)
{
    const QStringList lines{"Other=1", "LastVersion=a=b", "LastVersion=second"};
    EXPECT_EQ(selfupdate::descriptorValue(lines, "lastversion"), QStringLiteral("a=b"));
    EXPECT_EQ(selfupdate::descriptorValue(lines, "Missing"), QString());
    // descriptorUrl puts the given host and port in front of the descriptor path over plain http.
    EXPECT_EQ(selfupdate::descriptorUrl("host:81"), QStringLiteral("http://host:81/downloads/Zizudivezur/ver.ini"));
}

// --- archive ----------------------------------------------------------------------

QByteArray randomBytes(int size)
{
    // fillRange writes whole 32-bit words, size / 4 of them; 39936 filler bytes take 9984 words.
    QByteArray bytes(size, '\0');
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

// A program of this machine: the header of the running test program, then random bytes.
QByteArray programBytes(int size = 40000)
{
    // Reading the running test program gives an executable header in this machine's format without
    // keeping a sample file.
    QFile self(QStringLiteral("/proc/self/exe"));
    EXPECT_TRUE(self.open(QIODevice::ReadOnly));
    const QByteArray header = self.read(64);
    // The 64 header bytes plus random filler keep the total at size, 40000 by default.
    return header + randomBytes(size - int(header.size()));
}

// The same program for another machine.
QByteArray otherMachineProgram()
{
    QByteArray program = programBytes();
    // Flipping bits of byte 18 of the ELF header changes its e_machine field, so the header names
    // another processor while everything else stays the same.
    program[18] = char(program[18] ^ 0x7f); // e_machine
    return program;
}

// One way of serving the archive per value; the test's switch turns each into replies on the fake
// service.
enum class Archive {
    TooSmall,
    Unsigned,
    Tampered,
    WithoutEntry,
    OversizedEntry,
    Good,
    // the program entry is a link, or no program for this machine
    ProgramIsALink,
    NotAProgram,
    OtherMachine,
    // signed for an older or the same version, for the bytes alone, or with a newer version text put on an older signature
    Older,
    SameVersion,
    BytesOnly,
    VersionSwapped,
    // the download fails
    OverLimit,
    EndlessChunks,
    Stall,
    ServerError,
};

// One row: how the archive is served, what downloadAndInstall must return, whether the new program
// must end up installed, and which error text is expected otherwise.
struct ArchiveCase
{
    const char *name;
    Archive archive;
    selfupdate::Outcome outcome;
    bool installed;
    QString (*message)(); // the error shown when nothing is installed
};
void PrintTo(const ArchiveCase &c, std::ostream *os) { *os << c.name; }

class ArchiveTable : public UpdateTest, public ::testing::WithParamInterface<ArchiveCase>
{};

// Every case starts from a folder holding a running program and an older .old file, so both the
// installed state and the untouched state can be checked.
TEST_P(ArchiveTable, FilesAndMessagesAfterUpdate)
{
    using namespace std::chrono_literals;
    // A 500 ms timeout cap held for the whole test, so waits in the failing download cases stay
    // short.
    const net::ScopedTimeoutCap cap(500ms);
    const ArchiveCase &c = GetParam();
    const QByteArray program = programBytes();
    // KvironDesk is the entry name the installer looks for; WithoutEntry uses KvironDesk.exe to
    // miss it.
    const QByteArray archive = sys::zipSingleEntry("KvironDesk", program);
    switch (c.archive) {
    case Archive::TooSmall: {
        // A correctly signed archive whose only entry is four bytes long, expected to be refused
        // as NotDownloaded.
        const QByteArray small = sys::zipSingleEntry("KvironDesk", "tiny");
        serveArchive(small, signatureFile(small));
        break;
    }
    case Archive::Unsigned: serveArchive(archive, std::nullopt); break;
    case Archive::Tampered: {
        QByteArray changed = archive;
        // Flips the lowest bit of the middle byte, while the signature was made over the original
        // bytes.
        changed[changed.size() / 2] = char(changed[changed.size() / 2] ^ 0x01);
        serveArchive(changed, signatureFile(archive));
        break;
    }
    case Archive::WithoutEntry: {
        const QByteArray other = sys::zipSingleEntry("KvironDesk.exe", program);
        serveArchive(other, signatureFile(other));
        break;
    }
    case Archive::OversizedEntry: {
        // One byte over kMaxProgramSize and correctly signed, so only the size rule can refuse it.
        QByteArray huge(int(selfupdate::kMaxProgramSize + 1), '\0');
        const QByteArray big = sys::zipSingleEntry("KvironDesk", huge);
        serveArchive(big, signatureFile(big));
        break;
    }
    case Archive::Good: serveArchive(archive, signatureFile(archive)); break;
    case Archive::ProgramIsALink: {
        // Mode 0120777 is the Unix symbolic-link type with all permission bits, set on the entry
        // so the program entry reads as a link.
        const QByteArray link = testenv::withUnixMode(archive, 0120777);
        serveArchive(link, signatureFile(link));
        break;
    }
    case Archive::NotAProgram:
    case Archive::OtherMachine: {
        // NotAProgram gives 40000 random bytes with no executable header; OtherMachine keeps a
        // header but for another processor.
        const QByteArray other = sys::zipSingleEntry("KvironDesk", c.archive == Archive::NotAProgram ? randomBytes(40000) : otherMachineProgram());
        serveArchive(other, signatureFile(other));
        break;
    }
    case Archive::Older: serveArchive(archive, signatureFile(archive, "1.0.0.0")); break;
    case Archive::SameVersion: serveArchive(archive, signatureFile(archive, KVIRON_VERSION)); break;
    // The signature covers the archive alone with no version text after it, so it fails against
    // the signed content.
    case Archive::BytesOnly: serveArchive(archive, sign(archive)); break;
    case Archive::VersionSwapped: serveArchive(archive, signatureFile(archive, "0.9.0.0").left(crypto_sign_BYTES) + kNewer); break;
    // Announces 300000000 bytes in Content-Length but sends only the archive; the download must
    // end as NotDownloaded.
    case Archive::OverLimit: service_.setRawReply(kArchive, "HTTP/1.1 200 OK\r\nContent-Length: 300000000\r\n\r\n" + archive); break;
    case Archive::EndlessChunks:
        // Chunk after chunk, and the connection ends before the last one.
        service_.setRawReply(kArchive,
                             "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + QByteArray("4000\r\n" + QByteArray(0x4000, 'z') + "\r\n").repeated(8));
        break;
    case Archive::Stall: service_.setStall(kArchive, -1); break;
    case Archive::ServerError: service_.setStatus(kArchive, 503); break;
    }

    QTemporaryDir dir;
    put(dir.filePath("KvironDesk"), "running program");
    put(dir.filePath("KvironDesk.old"), "previous program");

    EXPECT_EQ(selfupdate::downloadAndInstall(dir.path()), c.outcome);

    if (c.installed) {
        EXPECT_EQ(contentOf(dir.filePath("KvironDesk")), program);
        // The running program moves to .old, replacing the previous .old.
        EXPECT_EQ(contentOf(dir.filePath("KvironDesk.old")), QByteArray("running program"));
        // 0755: the owner may write it, everyone may read and run it.
        EXPECT_EQ(testfiles::modeOf(dir.filePath("KvironDesk")), 0755);
        ASSERT_EQ(messages_.shown.size(), 1);
        EXPECT_EQ(messages_.shown[0].text, QStringLiteral("Обновление получено. Запустите программу заново!"));
        EXPECT_EQ(messages_.shown[0].icon, ui::Icon::Information);
    } else {
        EXPECT_EQ(contentOf(dir.filePath("KvironDesk")), QByteArray("running program"));
        EXPECT_EQ(contentOf(dir.filePath("KvironDesk.old")), QByteArray("previous program"));
        // A refusal is said, never silent.
        ASSERT_EQ(messages_.shown.size(), 1);
        EXPECT_EQ(messages_.shown[0].text, c.message());
        EXPECT_EQ(messages_.shown[0].icon, ui::Icon::Error);
    }
    // In every case, installed or not, no .new file may be left behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("KvironDesk.new")));
}

// The expected text names the version carried in the signature file, so the two cases need
// separate functions.
QString olderText() { return selfupdate::notNewerText("1.0.0.0"); }
QString sameText() { return selfupdate::notNewerText(KVIRON_VERSION); }

INSTANTIATE_TEST_SUITE_P(
    Archives, ArchiveTable,
    ::testing::Values(ArchiveCase{"TooSmall", Archive::TooSmall, selfupdate::Outcome::NotDownloaded, false, selfupdate::notDownloadedText},
                      ArchiveCase{"Unsigned", Archive::Unsigned, selfupdate::Outcome::Rejected, false, selfupdate::rejectedText},
                      ArchiveCase{"Tampered", Archive::Tampered, selfupdate::Outcome::Rejected, false, selfupdate::rejectedText},
                      ArchiveCase{"WithoutEntry", Archive::WithoutEntry, selfupdate::Outcome::NoEntry, false, selfupdate::noProgramText},
                      ArchiveCase{"OversizedEntry", Archive::OversizedEntry, selfupdate::Outcome::NoEntry, false, selfupdate::noProgramText},
                      ArchiveCase{"Good", Archive::Good, selfupdate::Outcome::Installed, true, nullptr},
                      ArchiveCase{"ProgramIsALink", Archive::ProgramIsALink, selfupdate::Outcome::NoEntry, false, selfupdate::noProgramText},
                      ArchiveCase{"NotAProgram", Archive::NotAProgram, selfupdate::Outcome::NoEntry, false, selfupdate::noProgramText},
                      ArchiveCase{"OtherMachine", Archive::OtherMachine, selfupdate::Outcome::NoEntry, false, selfupdate::noProgramText},
                      ArchiveCase{"Older", Archive::Older, selfupdate::Outcome::NotNewer, false, olderText},
                      ArchiveCase{"SameVersion", Archive::SameVersion, selfupdate::Outcome::NotNewer, false, sameText},
                      ArchiveCase{"BytesOnly", Archive::BytesOnly, selfupdate::Outcome::Rejected, false, selfupdate::rejectedText},
                      ArchiveCase{"VersionSwapped", Archive::VersionSwapped, selfupdate::Outcome::Rejected, false, selfupdate::rejectedText},
                      ArchiveCase{"OverLimit", Archive::OverLimit, selfupdate::Outcome::NotDownloaded, false, selfupdate::notDownloadedText},
                      ArchiveCase{"EndlessChunks", Archive::EndlessChunks, selfupdate::Outcome::NotDownloaded, false, selfupdate::notDownloadedText},
                      ArchiveCase{"Stall", Archive::Stall, selfupdate::Outcome::NotDownloaded, false, selfupdate::notDownloadedText},
                      ArchiveCase{"ServerError", Archive::ServerError, selfupdate::Outcome::NotDownloaded, false, selfupdate::notDownloadedText}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(UpdateVersions, OnlyAHigherDottedNumberIsAbove)
{
    const struct
    {
        const char *offered, *running;
        bool above;
    } cases[] = {
        {"1.0.0.2", "1.0.0.1", true}, {"1.0.0.10", "1.0.0.9", true}, {"2", "1.9.9.9", true},        {"1.0.0.1", "1.0.0.1", false},
        {"1.0", "1.0.0.0", false},    {"0.9.9.9", "1.0.0.0", false}, {"1.0.0.x", "1.0.0.1", false}, {"", "1.0.0.1", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(selfupdate::versionAbove(c.offered, c.running), c.above) << c.offered << " / " << c.running;
}

// The signature is never requested once the archive fetch fails, and one notDownloadedText box is
// the only message.
TEST_F(UpdateTest, ServiceDownInstallsNothing)
{
    service_.setStatus(kArchive, 503);
    QTemporaryDir dir;
    put(dir.filePath("KvironDesk"), "running program");
    EXPECT_EQ(selfupdate::downloadAndInstall(dir.path()), selfupdate::Outcome::NotDownloaded);
    EXPECT_EQ(contentOf(dir.filePath("KvironDesk")), QByteArray("running program"));
    EXPECT_TRUE(service_.requestsTo(kSignature).isEmpty());
    EXPECT_EQ(messages_.texts(), QStringList{selfupdate::notDownloadedText()});
}

// The key is cleared after the archive was served correctly signed, so only the missing key can
// refuse it; the folder stays empty.
TEST_F(UpdateTest, WithoutBuiltInKeyNothingIsAccepted)
{
    const QByteArray archive = sys::zipSingleEntry("KvironDesk", programBytes());
    serveArchive(archive, signatureFile(archive));
    selfupdate::setPublicKey({});
    QTemporaryDir dir;
    EXPECT_FALSE(selfupdate::updateCheckable());
    EXPECT_EQ(selfupdate::downloadAndInstall(dir.path()), selfupdate::Outcome::Rejected);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// install twice: the second call moves version 2 to .old, replacing what .old held, so one
// previous version is kept.
TEST_F(UpdateTest, SecondUpdateReplacesTheFirstOld)
{
    QTemporaryDir dir;
    put(dir.filePath("KvironDesk"), "version 1");
    ASSERT_EQ(selfupdate::install(dir.path(), "version 2"), selfupdate::Outcome::Installed);
    ASSERT_EQ(selfupdate::install(dir.path(), "version 3"), selfupdate::Outcome::Installed);
    EXPECT_EQ(contentOf(dir.filePath("KvironDesk")), QByteArray("version 3"));
    EXPECT_EQ(contentOf(dir.filePath("KvironDesk.old")), QByteArray("version 2"));
}

// A link planted as KvironDesk.new: its target stays as it was, and the program
// installed is a file of its own.
TEST_F(UpdateTest, PlantedLinkAsTheNewFileIsNotWrittenThrough)
{
    QTemporaryDir dir;
    put(dir.filePath("KvironDesk"), "running program");
    const testenv::PlantedLink link(dir.filePath("KvironDesk.new"));
    ASSERT_TRUE(link.planted());
    ASSERT_EQ(selfupdate::install(dir.path(), "new program"), selfupdate::Outcome::Installed);
    EXPECT_TRUE(link.targetUntouched());
    EXPECT_TRUE(testenv::isRegularFile(dir.filePath("KvironDesk")));
    EXPECT_EQ(contentOf(dir.filePath("KvironDesk")), QByteArray("new program"));
    EXPECT_EQ(testfiles::modeOf(dir.filePath("KvironDesk")), 0755);
    EXPECT_EQ(contentOf(dir.filePath("KvironDesk.old")), QByteArray("running program"));
    // The .new path no longer exists after the install.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("KvironDesk.new")));
}

TEST_F(UpdateTest, OldThatCannotBeDeletedStopsWithMessage)
{
    QTemporaryDir dir;
    put(dir.filePath("KvironDesk"), "running program");
    put(dir.filePath("KvironDesk.old"), "previous program");
    // LockedPath keeps the .old file from being deleted for its lifetime where the system allows
    // it; otherwise the test is skipped.
    LockedPath lock(dir.filePath("KvironDesk.old"));
    if (!lock.locked())
        GTEST_SKIP() << "this system cannot lock a file";
    // install stops before touching the program: its content stays and no .new is left.
    EXPECT_EQ(selfupdate::install(dir.path(), "new program"), selfupdate::Outcome::OldNotDeletable);
    ASSERT_EQ(messages_.shown.size(), 1);
    EXPECT_EQ(messages_.shown[0].text, QStringLiteral("Не могу удалить старую версию файла!"));
    EXPECT_EQ(messages_.shown[0].icon, ui::Icon::Error);
    EXPECT_EQ(contentOf(dir.filePath("KvironDesk")), QByteArray("running program"));
    EXPECT_FALSE(QFile::exists(dir.filePath("KvironDesk.new")));
}

TEST_F(UpdateTest, UnwritableFolderKeepsTheProgram)
{
    QTemporaryDir dir;
    put(dir.filePath("KvironDesk"), "running program");
    // With the folder itself locked, writing the new file fails, giving InstallFailed and one
    // error box.
    LockedPath lock(dir.path());
    if (!lock.locked())
        GTEST_SKIP() << "this system cannot lock a folder";
    EXPECT_EQ(selfupdate::install(dir.path(), "new program"), selfupdate::Outcome::InstallFailed);
    ASSERT_EQ(messages_.shown.size(), 1);
    EXPECT_EQ(messages_.shown[0].icon, ui::Icon::Error);
    EXPECT_EQ(contentOf(dir.filePath("KvironDesk")), QByteArray("running program"));
}

// The new program cannot take the program's name: the old program is put back,
// so the folder is never left without one.
TEST_F(UpdateTest, FailedFinalRenamePutsTheOldProgramBack)
{
    QTemporaryDir dir;
    put(dir.filePath("KvironDesk"), "running program");
    // Any rename whose source ends in .new fails, so only the step moving the new file onto the
    // program's name goes wrong; other renames go through QFile::rename.
    selfupdate::setRenameFile([](const QString &from, const QString &to) { return !from.endsWith(QLatin1String(".new")) && QFile::rename(from, to); });
    const selfupdate::Outcome outcome = selfupdate::install(dir.path(), "new program");
    // Reset right after install and before any assertion, so no later test runs with the failing
    // hook.
    selfupdate::setRenameFile(nullptr);
    EXPECT_EQ(outcome, selfupdate::Outcome::InstallFailed);
    EXPECT_EQ(contentOf(dir.filePath("KvironDesk")), QByteArray("running program"));
    EXPECT_FALSE(QFile::exists(dir.filePath("KvironDesk.new")));
    // Both .new and .old are gone: the old program was moved back to its name and the new file
    // removed.
    EXPECT_FALSE(QFile::exists(dir.filePath("KvironDesk.old")));
    ASSERT_EQ(messages_.shown.size(), 1);
    EXPECT_EQ(messages_.shown[0].icon, ui::Icon::Error);
}

}
