#include "drivers/UDeviceWait.h"
#include "drivers/UKKMDriverFactory.h"
#include "drivers/UKPObject.h"
#include "platform/automation/emulators/Emulators.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/RecordingMessageService.h"
#include "tests/support/schema/SchemaDatabase.h"
#include "workplace/kkmreports/UFormOtch.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// A register that writes down every call.
class JournalDriver final : public TKPObject
{
public:
    explicit JournalDriver(QStringList &journal, bool connects)
        : TKPObject(30, QStringLiteral("Касса"), 0, false), journal_(journal), connects_(connects) {}
    bool DriverConnect(const QString &port, int baud, int timeout) override
    {
        journal_ << QStringLiteral("DriverConnect %1 %2 %3").arg(port).arg(baud).arg(timeout);
        return connects_;
    }
    bool DriverDisconnect() override { return note("DriverDisconnect"), true; }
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
        journal_ << QStringLiteral("PrintLine %1|%2|%3").arg(text).arg(align).arg(wide);
        return 0;
    }

private:
    void note(const char *call) { journal_ << QString::fromLatin1(call); }
    QStringList &journal_;
    bool connects_;
};

class KKMReports : public ::testing::Test
{
protected:
    void SetUp() override
    {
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
        links.settings = [this] { return settings; };
        links.createDriver = [this](int type, const QString &password) -> std::unique_ptr<TKPObject> {
            if (type == 7)
                return std::make_unique<JournalDriver>(journal, connects);
            return CreateKKMDriverFor(type, password);
        };
        links.backupDatabase = [this] {
            journal << "Backup";
            if (backupFails)
                throw std::runtime_error("нет места на диске");
        };
        window->setLinks(std::move(links));
    }
    static std::unique_ptr<TKPObject> CreateKKMDriverFor(int type, const QString &password);
    // Today's receipts on register 0012345678 and elsewhere.
    void seedToday()
    {
        db.execute(QStringList{
            "insert into TBL_CHECK (ID, DT_CHECK, STATE_CHECK, TYPE_PAY, USER_ID, SUM_CHECK, SUM_DISCOUNT_CHECK, "
            "POSITIONS_IN_CHECK, NUM_KKM, CONNECTION_ID) values (1, current_timestamp, 3, 1, 2, 100, 10, 2, '0012345678', 0)",
            "insert into TBL_CHECK (ID, DT_CHECK, STATE_CHECK, TYPE_PAY, USER_ID, SUM_CHECK, SUM_DISCOUNT_CHECK, "
            "POSITIONS_IN_CHECK, NUM_KKM, CONNECTION_ID) values (2, current_timestamp, 3, 1, 2, 50.5, 0, 1, '0012345678', 0)",
            "insert into TBL_CHECK (ID, DT_CHECK, STATE_CHECK, TYPE_PAY, USER_ID, SUM_CHECK, SUM_DISCOUNT_CHECK, "
            "POSITIONS_IN_CHECK, NUM_KKM, CONNECTION_ID) values (3, current_timestamp, 4, 2, 2, 30, 0, 1, '0012345678', 0)",
            // Not in the block: a type without the register, another register, yesterday.
            "insert into TBL_CHECK (ID, DT_CHECK, STATE_CHECK, TYPE_PAY, USER_ID, SUM_CHECK, SUM_DISCOUNT_CHECK, "
            "POSITIONS_IN_CHECK, NUM_KKM, CONNECTION_ID) values (4, current_timestamp, 3, 3, 2, 70, 5, 1, '0012345678', 0)",
            "insert into TBL_CHECK (ID, DT_CHECK, STATE_CHECK, TYPE_PAY, USER_ID, SUM_CHECK, SUM_DISCOUNT_CHECK, "
            "POSITIONS_IN_CHECK, NUM_KKM, CONNECTION_ID) values (5, current_timestamp, 3, 1, 2, 80, 5, 1, '999', 0)",
            "insert into TBL_CHECK (ID, DT_CHECK, STATE_CHECK, TYPE_PAY, USER_ID, SUM_CHECK, SUM_DISCOUNT_CHECK, "
            "POSITIONS_IN_CHECK, NUM_KKM, CONNECTION_ID) values (6, dateadd(-1 day to current_timestamp), 3, 1, 2, 90, 5, "
            "1, '0012345678', 0)"});
    }
    void run(const std::function<void()> &press)
    {
        dialogs.script({[&](QDialog &) { press(); }, std::nullopt});
        kind = window->Execute();
    }

    ui::ScopedMessageFake messages;
    ui::ScopedDialogFake dialogs;
    ScopedDeviceTimeFake deviceTime;
    dbtest::TestDatabase db = schematest::templateCopy();
    fb::Transaction tr{db.attachment()};
    DeskSettings settings;
    QStringList journal;
    bool connects = true;
    bool backupFails = false;
    int kind = -1;
    std::unique_ptr<TfrmKKMOtch> window;
};

std::unique_ptr<TKPObject> KKMReports::CreateKKMDriverFor(int type, const QString &password)
{
    return CreateKKMDriver(type, password);
}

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

struct ReportCase
{
    const char *name;
    int tag;
    const char *report;
};
void PrintTo(const ReportCase &c, std::ostream *os) { *os << c.name; }

class EachReport : public KKMReports, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(EachReport, StartedEndedAndTheWindowClosed)
{
    run([this] { window->sBitBtn1Click(GetParam().tag); });
    EXPECT_EQ(kind, GetParam().tag);
    EXPECT_EQ(journal.mid(3), (QStringList{"DriverConnect COM1 115200 5", "StartWork", GetParam().report, "EndWork",
                                           "DriverDisconnect"}));
    EXPECT_TRUE(messages.shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Reports, EachReport,
                         ::testing::Values(ReportCase{"x", 1, "XOtchet"}, ReportCase{"z", 2, "ZOtchet"},
                                           ReportCase{"sections", 3, "SectionOtchet"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(KKMReports, ZWithTheInformationBlockAndTheBackup)
{
    seedToday();
    settings.extendedZOtch = true;
    settings.backupWithZOtch = true;
    run([this] { window->sBitBtn2->click(); });
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(journal.mid(3), (QStringList{"DriverConnect COM1 115200 5", "StartWork", "ZOtchet", "FeedLines 3",
                                           "PrintLine Информация|2|1", "GetKKMNumber",
                                           "PrintLine Кассир|0|0", "PrintLine   Безналом|0|0",
                                           "PrintLine       Возврат|0|0", "PrintLine Оплата - 30,00|0|0",
                                           "PrintLine Кассир|0|0", "PrintLine   Наличными|0|0",
                                           "PrintLine       Оплачено|0|0", "PrintLine Оплата - 150,50|0|0",
                                           "PrintLine Скидка - 10,00|0|0", "PrintLine Общая скидка - 10,00|0|0",
                                           "FeedLines 3", "Backup", "EndWork", "DriverDisconnect"}));
}

TEST_F(KKMReports, EmptyDayPrintsOnlyTheTitle)
{
    settings.extendedZOtch = true;
    run([this] { window->sBitBtn2->click(); });
    EXPECT_EQ(journal.mid(6, 4),
              (QStringList{"FeedLines 3", "PrintLine Информация|2|1", "GetKKMNumber", "FeedLines 3"}));
}

// A failing backup after the Z report still ends the session and frees the
// port; the error is shown after that.
TEST_F(KKMReports, AFailureAfterTheZStillReleasesTheRegister)
{
    settings.backupWithZOtch = true;
    backupFails = true;
    run([this] { window->sBitBtn2->click(); });
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(journal.mid(3), (QStringList{"DriverConnect COM1 115200 5", "StartWork", "ZOtchet", "Backup", "EndWork",
                                           "DriverDisconnect"}));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].text.contains("нет места на диске"));
}

TEST_F(KKMReports, NoConnectionLeavesTheWindowOpen)
{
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
    settings.useKKM = false;
    journal.clear();
    run([this] { window->sBitBtn1->click(); window->reject(); });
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
    EXPECT_EQ(shtrih.last(), "Disconnect");

    settings.typeKKM = 2;
    run([this] { window->sBitBtn1->click(); });
    EXPECT_EQ(kind, 1);
    const QStringList atol = atolDevice().journal().calls();
    EXPECT_FALSE(atol.isEmpty());
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('\n').toStdString();
}

}
