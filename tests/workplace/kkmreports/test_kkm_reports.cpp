/*
 * Tests TfrmKKMOtch, the register reports window. Opening it connects to a register, reads the
 * registered sum and disconnects. Each report button connects again, calls StartWork, runs the X,
 * Z or section report, calls EndWork and disconnects, then closes the window with its tag as the
 * result. The fixture injects settings, a register factory and a backup hook through KKMOtchLinks.
 * Type 7 gets JournalDriver with fixed answers, and every other type gets the real driver wrapped
 * in Recorded, so the journal lists each call and answer in order. Later tests run real drivers
 * against emulated devices and compare the device calls and printed tape too. An extended Z report
 * adds an information block built from today's TBL_CHECK rows.
 */
#include "drivers/UDeviceWait.h"
#include "drivers/UFilePrint.h"
#include "drivers/UKKMDriverFactory.h"
#include "drivers/UKPObject.h"
#include "platform/automation/emulators/Emulators.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/RecordingMessageService.h"
#include "tests/support/schema/SchemaDatabase.h"
#include "workplace/kkmreports/UFormOtch.h"
#include "workplace/payment/KKMFiscalRegister.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// A register that writes down every call.
class JournalDriver final : public TKPObject
{
public:
    // connects sets what DriverConnect answers, so a test can play a register that refuses the
    // connection.
    explicit JournalDriver(QStringList &journal, bool connects) : TKPObject(30, QStringLiteral("Касса"), 0, false), journal_(journal), connects_(connects) {}
    bool DriverConnect(const QString &port, int baud, int timeout) override
    {
        journal_ << QStringLiteral("DriverConnect %1 %2 %3").arg(port).arg(baud).arg(timeout);
        return connects_;
    }
    // In each comma expression the call is recorded first, then the fixed answer is returned.
    bool DriverDisconnect() override { return note("DriverDisconnect"), true; }
    // The window shows this value as "Сумма в ККМ - 1234,50".
    double GetSumRegistration() override { return note("GetSumRegistration"), 1234.5; }
    QString GetKKMNumber() override { return note("GetKKMNumber"), QStringLiteral("0012345678"); }
    void StartWork() override { note("StartWork"); }
    void EndWork() override { note("EndWork"); }
    void XOtchet() override { note("XOtchet"); }
    void ZOtchet() override { note("ZOtchet"); }
    void SectionOtchet() override { note("SectionOtchet"); }
    void FeedLines(int count) override { journal_ << QStringLiteral("FeedLines %1").arg(count); }
    int PrintLine(const QString &text, qint16 align, bool wide) override
    {
        // wide goes through QString::arg as an integer, so the entry reads like "PrintLine
        // Информация|2|1".
        journal_ << QStringLiteral("PrintLine %1|%2|%3").arg(text).arg(align).arg(wide);
        return 0;
    }

private:
    void note(const char *call) { journal_ << QString::fromLatin1(call); }
    QStringList &journal_;
    bool connects_;
};

// A real driver whose calls by the window are written down, with what they answered.
class Recorded final : public TKPObject
{
public:
    // Takes ownership of the real driver and forwards every call to it. Each journal entry carries
    // the answer after " = ", for example "GetSumRegistration = 0".
    Recorded(std::unique_ptr<TKPObject> driver, QStringList &journal)
        : TKPObject(30, QStringLiteral("Касса"), 0, false), driver_(std::move(driver)), journal_(journal)
    {}
    bool DriverConnect(const QString &port, int baud, int timeout) override
    {
        // The window sets OrgName, PointAddress and INN on this wrapper. They are copied into the
        // real driver before it connects, or it would run without them.
        driver_->OrgName = OrgName;
        driver_->PointAddress = PointAddress;
        driver_->INN = INN;
        const bool connected = driver_->DriverConnect(port, baud, timeout);
        // The bool formats as 1 or 0, giving "DriverConnect COM1 115200 5 = 1".
        journal_ << QStringLiteral("DriverConnect %1 %2 %3 = %4").arg(port).arg(baud).arg(timeout).arg(connected);
        return connected;
    }
    bool DriverDisconnect() override { return note("DriverDisconnect", driver_->DriverDisconnect()); }
    double GetSumRegistration() override { return note("GetSumRegistration", driver_->GetSumRegistration()); }
    QString GetKKMNumber() override { return note("GetKKMNumber", driver_->GetKKMNumber()); }
    // The real call comes first and the entry after it, so a call that throws leaves no journal
    // entry.
    void StartWork() override { driver_->StartWork(), journal_ << QStringLiteral("StartWork"); }
    void EndWork() override { driver_->EndWork(), journal_ << QStringLiteral("EndWork"); }
    void XOtchet() override { driver_->XOtchet(), journal_ << QStringLiteral("XOtchet"); }
    void ZOtchet() override { driver_->ZOtchet(), journal_ << QStringLiteral("ZOtchet"); }
    void SectionOtchet() override { driver_->SectionOtchet(), journal_ << QStringLiteral("SectionOtchet"); }
    void FeedLines(int count) override { driver_->FeedLines(count), journal_ << QStringLiteral("FeedLines %1").arg(count); }
    int PrintLine(const QString &text, qint16 align, bool wide) override
    {
        const int code = driver_->PrintLine(text, align, wide);
        journal_ << QStringLiteral("PrintLine %1|%2|%3 = %4").arg(text).arg(align).arg(wide).arg(code);
        return code;
    }

private:
    // Records "call = answer" and passes the answer through unchanged.
    template <class T>
    T note(const char *call, T answer)
    {
        journal_ << QStringLiteral("%1 = %2").arg(QString::fromLatin1(call)).arg(answer);
        return answer;
    }
    std::unique_ptr<TKPObject> driver_;
    QStringList &journal_;
};

class KKMReports : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Emulator journals, tapes and shift state are reset so no test sees another's device
        // state. baudRate "x" is not a number, yet every expected journal shows 115200.
        automation::emulators::resetAll();
        settings.useKKM = true;
        settings.typeKKM = 7;
        settings.portKKM = "COM1";
        settings.baudRate = "x";
        settings.timeoutKKM = 5;
        settings.backupWithZOtch = false;
        settings.extendedZOtch = false;
        window = std::make_unique<TfrmKKMOtch>(db.attachment(), tr);
        KKMOtchLinks links;
        // Returns a copy of the current settings on each call, so a change between two runs
        // reaches the second run.
        links.settings = [this] { return settings; };
        // Type 7 gets the scripted driver. Any other type asks the real factory, and if no driver
        // comes back, no register is returned either.
        links.registers = [this](int type, const QString &password) -> std::unique_ptr<FiscalRegister> {
            if (type == 7)
                return std::make_unique<KKMFiscalRegister>(std::make_unique<JournalDriver>(journal, connects));
            std::unique_ptr<TKPObject> real = createKKMDriverFor(type, password);
            if (!real)
                return nullptr;
            return std::make_unique<KKMFiscalRegister>(std::make_unique<Recorded>(std::move(real), journal));
        };
        // The journal shows where in the report sequence the backup happens. backupFails makes it
        // throw, to test what the window does after a failed backup.
        links.backupDatabase = [this] {
            journal << "Backup";
            if (backupFails)
                throw std::runtime_error("нет места на диске");
        };
        window->setLinks(std::move(links));
    }
    static std::unique_ptr<TKPObject> createKKMDriverFor(int type, const QString &password);
    // Today's receipts on register 0012345678 and elsewhere.
    void seedToday(const QString &registerNumber = QStringLiteral("0012345678"))
    {
        // Rows 1 to 3 are the ones the information block sums: cash 100 + 50.5 = 150,50 with
        // discount 10, and 30 in the other group. Row 4 has a payment type the block leaves out,
        // row 5 is on register 999, and row 6 is from yesterday.
        db.execute(QStringList{"insert into TBL_CHECK (ID, DT_CHECK, STATE_CHECK, TYPE_PAY, USER_ID, SUM_CHECK, SUM_DISCOUNT_CHECK, "
                               "POSITIONS_IN_CHECK, NUM_KKM, CONNECTION_ID) values (1, current_timestamp, 3, 1, 2, 100, 10, 2, '"
                                   + registerNumber + "', 0)",
                               "insert into TBL_CHECK (ID, DT_CHECK, STATE_CHECK, TYPE_PAY, USER_ID, SUM_CHECK, SUM_DISCOUNT_CHECK, "
                               "POSITIONS_IN_CHECK, NUM_KKM, CONNECTION_ID) values (2, current_timestamp, 3, 1, 2, 50.5, 0, 1, '"
                                   + registerNumber + "', 0)",
                               "insert into TBL_CHECK (ID, DT_CHECK, STATE_CHECK, TYPE_PAY, USER_ID, SUM_CHECK, SUM_DISCOUNT_CHECK, "
                               "POSITIONS_IN_CHECK, NUM_KKM, CONNECTION_ID) values (3, current_timestamp, 4, 2, 2, 30, 0, 1, '"
                                   + registerNumber + "', 0)",
                               // Not in the block: a type without the register, another register, yesterday.
                               "insert into TBL_CHECK (ID, DT_CHECK, STATE_CHECK, TYPE_PAY, USER_ID, SUM_CHECK, SUM_DISCOUNT_CHECK, "
                               "POSITIONS_IN_CHECK, NUM_KKM, CONNECTION_ID) values (4, current_timestamp, 3, 3, 2, 70, 5, 1, '"
                                   + registerNumber + "', 0)",
                               "insert into TBL_CHECK (ID, DT_CHECK, STATE_CHECK, TYPE_PAY, USER_ID, SUM_CHECK, SUM_DISCOUNT_CHECK, "
                               "POSITIONS_IN_CHECK, NUM_KKM, CONNECTION_ID) values (5, current_timestamp, 3, 1, 2, 80, 5, 1, '999', 0)",
                               "insert into TBL_CHECK (ID, DT_CHECK, STATE_CHECK, TYPE_PAY, USER_ID, SUM_CHECK, SUM_DISCOUNT_CHECK, "
                               "POSITIONS_IN_CHECK, NUM_KKM, CONNECTION_ID) values (6, dateadd(-1 day to current_timestamp), 3, 1, 2, 90, 5, "
                               "1, '"
                                   + registerNumber + "', 0)"});
    }
    // The report button of a tag, found by its name.
    QPushButton *buttonOf(int tag) { return window->findChild<QPushButton *>(QStringLiteral("sBitBtn%1").arg(tag)); }
    // The first scripted dialog is the window's own exec, so press runs while the window is modal.
    // kind gets what execute returns: 0 if the window closes without a report.
    void run(const std::function<void()> &press)
    {
        dialogs.script({[&](QDialog &) { press(); }, std::nullopt});
        kind = window->execute();
    }

    ui::ScopedMessageFake messages;
    ui::ScopedDialogFake dialogs;
    ScopedDeviceTimeFake deviceTime;
    dbtest::TestDatabase db = schematest::templateCopy();
    // Declared after db, so the database exists before the transaction is opened on it.
    fb::Transaction tr{db.attachment()};
    DeskSettings settings;
    QStringList journal;
    bool connects = true;
    bool backupFails = false;
    // Stays -1 until run stores execute's result.
    int kind = -1;
    // Declared last, so the window is destroyed before the transaction, database and fakes it
    // uses.
    std::unique_ptr<TfrmKKMOtch> window;
};

std::unique_ptr<TKPObject> KKMReports::createKKMDriverFor(int type, const QString &password) { return CreateKKMDriver(type, password); }

// Opening the window only reads the sum. The backup option is copied from settings and locked,
// while extended Z follows its own setting.
TEST_F(KKMReports, ShowReadsTheRegisteredSumAndCopiesTheOptions)
{
    settings.backupWithZOtch = true;
    run([] {});
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(window->lblKKMSumm->text(), "Сумма в ККМ - 1234,50");
    EXPECT_TRUE(window->cbBackupWithZOtch->isChecked());
    EXPECT_FALSE(window->cbExtendedZOtch->isChecked());
    EXPECT_FALSE(window->cbBackupWithZOtch->isEnabled());
    EXPECT_EQ(journal, (QStringList{"DriverConnect COM1 115200 5", "GetSumRegistration", "DriverDisconnect"}));
}

// tag picks the report and is the window's expected result. report is the driver call expected
// between StartWork and EndWork.
struct ReportCase
{
    const char *name;
    int tag;
    const char *report;
};
// Lets gtest print a case by its short name instead of its bytes.
void PrintTo(const ReportCase &c, std::ostream *os) { *os << c.name; }

class EachReport : public KKMReports, public ::testing::WithParamInterface<ReportCase>
{};

TEST_P(EachReport, StartedEndedAndTheWindowClosed)
{
    // Calls the shared click handler directly with the tag instead of clicking a button.
    run([this] { window->sBitBtn1Click(GetParam().tag); });
    EXPECT_EQ(kind, GetParam().tag);
    // The first three entries are the opening sum read, so the report's own connection starts at
    // index 3.
    EXPECT_EQ(journal.mid(3), (QStringList{"DriverConnect COM1 115200 5", "StartWork", GetParam().report, "EndWork", "DriverDisconnect"}));
    EXPECT_TRUE(messages.shown.isEmpty());
}

// The name lambda makes the instance names end in x, z and sections.
INSTANTIATE_TEST_SUITE_P(Reports, EachReport,
                         ::testing::Values(ReportCase{"x", 1, "XOtchet"}, ReportCase{"z", 2, "ZOtchet"}, ReportCase{"sections", 3, "SectionOtchet"}),
                         [](const auto &info) { return std::string(info.param.name); });

// With extended Z, the information block is printed between ZOtchet and the backup, and the backup
// runs before EndWork releases the register.
TEST_F(KKMReports, ZWithTheInformationBlockAndTheBackup)
{
    seedToday();
    settings.extendedZOtch = true;
    settings.backupWithZOtch = true;
    run([this] { window->sBitBtn2->click(); });
    EXPECT_EQ(kind, 2);
    // The block reads: three feeds, a wide title with align 2, the register number, then cashier,
    // payment kind, state and total for each group. The cash group adds its discount, the total
    // discount follows, and three feeds close the block.
    EXPECT_EQ(journal.mid(3), (QStringList{"DriverConnect COM1 115200 5",
                                           "StartWork",
                                           "ZOtchet",
                                           "FeedLines 3",
                                           "PrintLine Информация|2|1",
                                           "GetKKMNumber",
                                           "PrintLine Кассир|0|0",
                                           "PrintLine   Безналом|0|0",
                                           "PrintLine       Возврат|0|0",
                                           "PrintLine Оплата - 30,00|0|0",
                                           "PrintLine Кассир|0|0",
                                           "PrintLine   Наличными|0|0",
                                           "PrintLine       Оплачено|0|0",
                                           "PrintLine Оплата - 150,50|0|0",
                                           "PrintLine Скидка - 10,00|0|0",
                                           "PrintLine Общая скидка - 10,00|0|0",
                                           "FeedLines 3",
                                           "Backup",
                                           "EndWork",
                                           "DriverDisconnect"}));
}

// Index 6 skips the three opening entries plus DriverConnect, StartWork and ZOtchet. With no
// receipts, only the frame of the block remains.
TEST_F(KKMReports, EmptyDayPrintsOnlyTheTitle)
{
    settings.extendedZOtch = true;
    run([this] { window->sBitBtn2->click(); });
    EXPECT_EQ(journal.mid(6, 4), (QStringList{"FeedLines 3", "PrintLine Информация|2|1", "GetKKMNumber", "FeedLines 3"}));
}

// A failing backup after the Z report still ends the session and frees the
// port; the error is shown after that.
TEST_F(KKMReports, AFailureAfterTheZStillReleasesTheRegister)
{
    settings.backupWithZOtch = true;
    backupFails = true;
    run([this] { window->sBitBtn2->click(); });
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(journal.mid(3), (QStringList{"DriverConnect COM1 115200 5", "StartWork", "ZOtchet", "Backup", "EndWork", "DriverDisconnect"}));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].text.contains("нет места на диске"));
}

TEST_F(KKMReports, NoConnectionLeavesTheWindowOpen)
{
    // When the connection fails, an error is shown and the window stays open, so the callback has
    // to reject it itself.
    connects = false;
    run([this] {
        window->sBitBtn1->click();
        EXPECT_EQ(window->result(), 0); // not closed by the report
        window->reject();
    });
    EXPECT_EQ(kind, 0);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, "Не могу подключитья к ККМ");
    EXPECT_EQ(messages.shown[0].caption, "Ошибка");
    // With useKKM off, neither opening the window nor the button touches a register, and the sum
    // label stays empty.
    settings.useKKM = false;
    journal.clear();
    run([this] {
        window->sBitBtn1->click();
        window->reject();
    });
    EXPECT_TRUE(journal.isEmpty());
    EXPECT_EQ(window->lblKKMSumm->text(), "");
}

// The real drivers against the emulated devices.
TEST_F(KKMReports, ShtrihMAndAtolThroughTheirDrivers)
{
    using namespace automation::emulators;
    settings.typeKKM = 1;
    run([this] { window->sBitBtn2->click(); });
    EXPECT_EQ(kind, 2);
    const QStringList shtrih = shtrihDevice().journal().calls();
    EXPECT_TRUE(shtrih.contains("PrintReportWithCleaning")) << shtrih.join(',').toStdString();
    // After the Z report, the device must be left disconnected.
    EXPECT_EQ(shtrih.last(), "Disconnect");

    settings.typeKKM = 2;
    run([this] { window->sBitBtn1->click(); });
    EXPECT_EQ(kind, 1);
    const QStringList atol = atolDevice().journal().calls();
    EXPECT_FALSE(atol.isEmpty());
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('\n').toStdString();
}


// The information block of the seeded day as the window prints it, each line
// answered by `answer` (empty: the recording driver, which answers nothing).
QStringList infoLines(const QString &answer)
{
    const QStringList lines{"Кассир|0|0",      "  Безналом|0|0",     "      Возврат|0|0",   "Оплата - 30,00|0|0", "Кассир|0|0",
                            "  Наличными|0|0", "      Оплачено|0|0", "Оплата - 150,50|0|0", "Скидка - 10,00|0|0", "Общая скидка - 10,00|0|0"};
    QStringList out;
    // Each expected line gets answer appended, for example " = 0" to match Recorded's format.
    for (const QString &line : lines)
        out << QStringLiteral("PrintLine ") + line + answer;
    return out;
}

struct RegisterReportCase
{
    const char *name;
    int tag;
    QStringList report; // the calls between StartWork and EndWork
};

// The test register through the window: every call it gets, in order, and what
// it answers. Its register number is the disk's, reversed (12345 -> 54321).
TEST_F(KKMReports, TestRegisterGetsEachReportsCallsInOrder)
{
    // Seeding under 54321 puts today's receipts on this register, so its Z block is not empty.
    seedToday(QStringLiteral("54321"));
    settings.typeKKM = 0;
    settings.extendedZOtch = true;
    settings.backupWithZOtch = true;
    const QStringList open{"DriverConnect COM1 115200 5 = 1"};
    // open is a connect. shown is the opening read, where this register answers a sum of 0.
    const QStringList shown = open + QStringList{"GetSumRegistration = 0", "DriverDisconnect = 1"};
    const RegisterReportCase cases[] = {
        {"x", 1, {"XOtchet"}},
        {"z", 2,
         QStringList{"ZOtchet", "FeedLines 3", "PrintLine Информация|2|1 = 0", "GetKKMNumber = 54321"} + infoLines(" = 0")
             + QStringList{"FeedLines 3", "Backup"}},
        {"sections", 3, {"SectionOtchet"}},
    };
    // One window runs all three cases. Only the journal is cleared between them, so any message
    // from an earlier case also fails a later one.
    for (const RegisterReportCase &c : cases) {
        SCOPED_TRACE(c.name);
        journal.clear();
        run([&] { buttonOf(c.tag)->click(); });
        EXPECT_EQ(kind, c.tag);
        EXPECT_EQ(window->lblKKMSumm->text(), "Сумма в ККМ - 0,00");
        // Expected order: opening read, reconnect, StartWork, the report's calls, EndWork,
        // disconnect.
        EXPECT_EQ(journal, (shown + open + QStringList{"StartWork"} + c.report + QStringList{"EndWork", "DriverDisconnect = 1"}));
        EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('\n').toStdString();
    }
}

// The file printer writes the X and Z reports only: the lines of the information
// block reach it and are answered 0, and the Z file holds the report alone.
TEST_F(KKMReports, FilePrinterFilesHoldTheReportBytesOnly)
{
    QTemporaryDir folder;
    TFilePrint::setOutputFolder(folder.path());
    // The fixed clock makes the file names carry 07032026 and the header carry 07.03.26 14:25.
    ui::ScopedClockFake clock{QDateTime(QDate(2026, 3, 7), QTime(14, 25, 9))};
    seedToday(QStringLiteral("54321"));
    settings.typeKKM = 6;
    settings.extendedZOtch = true;
    // The rule line is '^', then 57 dashes, then CRLF.
    const QByteArray rule = "^" + QByteArray(57, '-') + "\r\n";
    // "отчет от" in Windows-1251.
    const QByteArray x = "^X-\xee\xf2\xf7\xe5\xf2 \xee\xf2 07.03.26 14:25\r\n" + rule + "\r\n\r\n\r\n";
    const QByteArray z = "^Z-\xee\xf2\xf7\xe5\xf2 \xee\xf2 07.03.26 14:25\r\n" + rule + "\r\n\r\n\r\n";
    const struct
    {
        const char *name;
        int tag;
        QStringList files;
    } cases[] = {
        {"sections", 3, {}},
        {"x", 1, {"XOtch07032026.prn"}},
        {"z", 2, {"XOtch07032026.prn", "ZOtch07032026.prn"}},
    };
    // Files pile up in the folder across cases: sections writes none, x adds XOtch and z adds
    // ZOtch. That is why sections has to run first.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        journal.clear();
        run([&] { buttonOf(c.tag)->click(); });
        EXPECT_EQ(kind, c.tag);
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files, QDir::Name), c.files);
    }
    // The journal left over is from the z case, the last one. There is no Backup entry, because
    // backupWithZOtch stays off.
    EXPECT_EQ(journal.mid(3),
              (QStringList{"DriverConnect COM1 115200 5 = 1", "StartWork", "ZOtchet", "FeedLines 3", "PrintLine Информация|2|1 = 0", "GetKKMNumber = 54321"}
               + infoLines(" = 0") + QStringList{"FeedLines 3", "EndWork", "DriverDisconnect = 1"}));
    // Each file holds only its header, rule and three blank lines. None of the information block
    // lines reach the Z file.
    for (const auto &[name, bytes] : {std::pair{"XOtch07032026.prn", x}, std::pair{"ZOtch07032026.prn", z}}) {
        QFile file(QDir(folder.path()).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        EXPECT_EQ(file.readAll(), bytes) << name;
    }
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('\n').toStdString();
    TFilePrint::setOutputFolder(QString());
}

// The emulated ATOL register with an open shift: the window's calls, the device's
// calls, the report type and mode last written and the printed tape, in order.
TEST_F(KKMReports, AtolGetsEachReportsCallsInOrder)
{
    using namespace automation::emulators;
    settings.typeKKM = 2;
    // An empty port gives the double space in "DriverConnect  115200 5".
    settings.portKKM = QString();
    settings.extendedZOtch = true;
    seedToday(atolDevice().serialNumber);
    // An open shift gives the Z report a shift to close, which is checked after the loop.
    atolDevice().shiftOpened = true;
    const QStringList open{"DriverConnect  115200 5 = 1"};
    const QStringList shown = open + QStringList{"GetSumRegistration = 0", "DriverDisconnect = 1"};
    // Show: connect (two SetMode and the register read), the sum register, then
    // the report's own connection.
    const QStringList deviceOpen{"SetMode", "SetMode", "GetRegister", "GetRegister", "SetMode", "SetMode", "GetRegister"};
    const QStringList beep{"Sound", "Sound", "Sound"};
    // After the report comes one PrintString for the title and GetRegister for the register
    // number, then one PrintString for each of the ten block lines.
    QStringList zCalls{"GetStatus", "SetMode", "Report", "GetStatus", "PrintHeader", "PrintString", "GetRegister"};
    for (int i = 0; i < 10; ++i)
        zCalls << "PrintString";
    zCalls << "PrintHeader";
    const struct
    {
        const char *name;
        int tag;
        QStringList window, device;
        int mode, reportType;
        QStringList tape;
    } cases[] = {
        {"x", 1, {"XOtchet"}, {"SetMode", "Report", "GetStatus"}, 2, 2, {"X-ОТЧЕТ"}},
        {"z", 2,
         QStringList{"ZOtchet", "FeedLines 3", "PrintLine Информация|2|1 = 0", "GetKKMNumber = 00105678"} + infoLines(" = 0") + QStringList{"FeedLines 3"},
         zCalls, 3, 1,
         QStringList{"Z-ОТЧЕТ", "", "", "", "Информация", "Кассир", "  Безналом", "      Возврат", "Оплата - 30,00", "Кассир", "  Наличными", "      Оплачено",
                     "Оплата - 150,50", "Скидка - 10,00", "Общая скидка - 10,00", "", "", ""}},
        {"sections", 3, {"SectionOtchet"}, {"SetMode", "Report", "GetStatus"}, 2, 7, {"ОТЧЕТ ПО СЕКЦИЯМ"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        journal.clear();
        atolDevice().journal().clear();
        atolDevice().tape.clear();
        run([&] { buttonOf(c.tag)->click(); });
        EXPECT_EQ(kind, c.tag);
        EXPECT_EQ(journal, (shown + open + QStringList{"StartWork"} + c.window + QStringList{"EndWork", "DriverDisconnect = 1"}));
        EXPECT_EQ(atolDevice().journal().calls(), (deviceOpen + c.device + beep));
        // These read the last value written to each property. DeviceEnabled ending false shows the
        // device was released.
        EXPECT_EQ(atolDevice().journal().lastWrite("Mode").toInt(), c.mode);
        EXPECT_EQ(atolDevice().journal().lastWrite("ReportType").toInt(), c.reportType);
        EXPECT_EQ(atolDevice().journal().lastWrite("DeviceEnabled").toBool(), false);
        EXPECT_EQ(atolDevice().tape, c.tape);
        EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('\n').toStdString();
    }
    EXPECT_FALSE(atolDevice().shiftOpened);
}

// The emulated Shtrih-M register with an open shift: the window's calls, the
// device's calls and the printed tape, in order. Lines are trimmed and padded to
// the register's width (18 wide, 36 otherwise).
TEST_F(KKMReports, ShtrihGetsEachReportsCallsInOrder)
{
    using namespace automation::emulators;
    settings.typeKKM = 1;
    settings.extendedZOtch = true;
    seedToday(shtrihDevice().serialNumber);
    shtrihDevice().shiftOpened = true;
    const QStringList open{"DriverConnect COM1 115200 5 = 1"};
    const QStringList shown = open + QStringList{"GetSumRegistration = 0", "DriverDisconnect = 1"};
    // The opening read is Connect, status, sixteen GetCashReg calls and Disconnect. The report
    // then connects again and reads the status.
    QStringList deviceShown{"Connect", "GetECRStatus"};
    for (int i = 0; i < 16; ++i)
        deviceShown << "GetCashReg";
    deviceShown << "Disconnect"
                << "Connect"
                << "GetECRStatus";
    QStringList zCalls{"PrintReportWithCleaning", "GetShortECRStatus", "FeedDocument", "PrintWideString", "GetECRStatus"};
    for (int i = 0; i < 10; ++i)
        zCalls << "PrintString";
    zCalls << "FeedDocument";
    QStringList zTape{"СУТОЧНЫЙ ОТЧЕТ С ГАШЕНИЕМ", "", "", "", "@    Информация    "};
    for (const char *line :
         {"Кассир", "Безналом", "Возврат", "Оплата - 30,00", "Кассир", "Наличными", "Оплачено", "Оплата - 150,50", "Скидка - 10,00", "Общая скидка - 10,00"})
        zTape << QString::fromUtf8(line).leftJustified(36);
    zTape << ""
          << ""
          << "";
    const struct
    {
        const char *name;
        int tag;
        QStringList window, device, tape;
    } cases[] = {
        {"x", 1, {"XOtchet"}, {"PrintReportWithoutCleaning", "GetShortECRStatus"}, {"СУТОЧНЫЙ ОТЧЕТ БЕЗ ГАШЕНИЯ"}},
        {"z", 2,
         QStringList{"ZOtchet", "FeedLines 3", "PrintLine Информация|2|1 = 0", "GetKKMNumber = 0012345678"} + infoLines(" = 0") + QStringList{"FeedLines 3"},
         zCalls, zTape},
        {"sections", 3, {"SectionOtchet"}, {"PrintDepartmentReport", "GetShortECRStatus"}, {"ОТЧЕТ ПО СЕКЦИЯМ"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        journal.clear();
        shtrihDevice().journal().clear();
        shtrihDevice().tape.clear();
        run([&] { buttonOf(c.tag)->click(); });
        EXPECT_EQ(kind, c.tag);
        EXPECT_EQ(journal, (shown + open + QStringList{"StartWork"} + c.window + QStringList{"EndWork", "DriverDisconnect = 1"}));
        // Every report ends with a Beep and a Disconnect on the device.
        EXPECT_EQ(shtrihDevice().journal().calls(), (deviceShown + c.device + QStringList{"Beep", "Disconnect"}));
        EXPECT_EQ(shtrihDevice().tape, c.tape);
        EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('\n').toStdString();
    }
    // The Z case closed the shift that was opened before the loop.
    EXPECT_FALSE(shtrihDevice().shiftOpened);
}
}
