/*
 * Checks the driver that writes receipts and reports as Windows-1251 text files. The fixture
 * points its output folder at a temporary directory, builds driver type 6 with fixed organisation
 * details, and fixes the clock, so file names and dates are predictable. TearDown restores the
 * default folder. Messages are recorded, and most tests require that none appeared.
 */
#include "drivers/UDriverFiles.h"
#include "drivers/UFilePrint.h"
#include "drivers/UKKMDriverFactory.h"

#include "tests/drivers/support/DriverTestSupport.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/ProgramFolder.h"
#include "platform/ui/Clock.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/RecordingMessageService.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// Set before anything reads the environment (the overrides are read once).
const bool environmentSet = qputenv("KVIRON_DISK_ID", "405");
}

namespace {

// The rules start with the same "^" mark as the header lines: 57 dashes after the header and 55
// around the total.
const QString longRule = "^" + QString(57, '-');
const QString shortRule = "^" + QString(55, '-');

class FilePrinter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        TFilePrint::setOutputFolder(folder.path());
        printer = CreateKKMDriver(6, "30");
        ASSERT_NE(dynamic_cast<TFilePrint *>(printer.get()), nullptr);
        printer->OrgName = "ООО \"Аптека Здоровье\"";
        printer->INN = "7701234567";
        printer->PointAddress = "г. Тверь, ул. Советская, 5";
        printer->CheckNumber = "1234";
    }
    void TearDown() override { TFilePrint::setOutputFolder({}); }

    QStringList files() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden); }
    QByteArray file(const QString &name) const { return drivertest::readFile(folder.filePath(name)); }
    int sell()
    {
        // The nameless second item is not printed. The total passed, 30.87, covers the other two
        // items: 2 × 15.00 + 3 × 0.29.
        return printer->PrintCheck("30", {"Но-шпа таб. 40 мг №20", "", "Вата 100 г"}, {15.00, 99.0, 0.29}, {2, 1, 3}, {1, 1, 1}, {"Спасибо!", "Будьте здоровы"},
                                   30.87, 50, 1);
    }

    // 7 March 2026, 14:25:09.045: day and month differ from minutes and seconds.
    ui::ScopedClockFake clock{QDateTime(QDate(2026, 3, 7), QTime(14, 25, 9, 45))};
    ui::ScopedMessageFake messages;
    QTemporaryDir folder;
    std::unique_ptr<TKPObject> printer;
};

}

TEST_F(FilePrinter, WritesASaleReceiptInWindows1251WithAlignmentMarks)
{
    EXPECT_TRUE(printer->DriverConnect("", 0, 0));
    EXPECT_EQ(sell(), 0);
    // The file name is day, month, two-digit year, seconds and milliseconds (07 03 26 09 045),
    // with no hour or minute.
    EXPECT_EQ(files(), QStringList{"07032609045.prn"});
    // Header lines carry "^", item names "<" and amounts ">". Quantities show three decimals, and
    // every number uses a comma.
    EXPECT_EQ(file("07032609045.prn"),
              kkm::windows1251Lines({"^@ООО \"Аптека Здоровье\"", "^7701234567", "^г. Тверь, ул. Советская, 5", "^Чек продажи №1234 от 07.03.26 14:25",
                                     longRule, "<Но-шпа таб. 40 мг №20", ">2,000 x 15,00=30,00", "<Вата 100 г", ">3,000 x 0,29=0,87", shortRule,
                                     ">Итого: 30,87 руб.", shortRule, "Спасибо!", "Будьте здоровы"}));
    printer->EndWork();
    EXPECT_TRUE(printer->DriverDisconnect());
    EXPECT_EQ(files().size(), 1);
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(FilePrinter, NeverOverwritesAReceiptOfTheSameName)
{
    ASSERT_EQ(sell(), 0);
    const QByteArray first = file("07032609045.prn");
    printer->CheckNumber = "1235";
    clock.advance(60); // the same second of the next minute gives the same name
    ASSERT_EQ(sell(), 0);
    ASSERT_EQ(sell(), 0);
    // Clashing names get _1, _2 and so on, and the earlier file is never rewritten.
    EXPECT_EQ(files(), (QStringList{"07032609045.prn", "07032609045_1.prn", "07032609045_2.prn"}));
    EXPECT_EQ(file("07032609045.prn"), first);
    EXPECT_TRUE(file("07032609045_1.prn").contains(sys::toWindows1251("1235 от 07.03.26 14:26")));
}

TEST_F(FilePrinter, WritesXAndZReportsOnePerDay)
{
    printer->XOtchet();
    printer->ZOtchet();
    EXPECT_EQ(files(), (QStringList{"XOtch07032026.prn", "ZOtch07032026.prn"}));
    // A report holds its header, the long rule and three empty lines.
    EXPECT_EQ(file("XOtch07032026.prn"), kkm::windows1251Lines({"^X-отчет от 07.03.26 14:25", longRule, "", "", ""}));
    // the same bytes spelled out: Windows-1251 letters, CR LF after every line
    EXPECT_EQ(file("XOtch07032026.prn"), QByteArray("^X-\xEE\xF2\xF7\xE5\xF2 \xEE\xF2 07.03.26 14:25\r\n^") + QByteArray(57, '-') + "\r\n\r\n\r\n\r\n");
    EXPECT_EQ(file("ZOtch07032026.prn"), kkm::windows1251Lines({"^Z-отчет от 07.03.26 14:25", longRule, "", "", ""}));

    clock.advance(3600);
    printer->XOtchet();
    // Reports are named by the date alone, so a second X report on the same day replaces the first
    // with the new time.
    EXPECT_EQ(files().size(), 2);
    EXPECT_EQ(file("XOtch07032026.prn"), kkm::windows1251Lines({"^X-отчет от 07.03.26 15:25", longRule, "", "", ""}));
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(FilePrinter, RefusesReturnsWithAMessageAndWritesNothing)
{
    EXPECT_NE(printer->PrintReturnCheck("30", {"Вата 100 г"}, {0.29}, {1}, {1}, 0.29, 1), 0);
    EXPECT_TRUE(files().isEmpty());
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].icon, ui::Icon::Warning);
    EXPECT_EQ(messages.shown[0].caption, ui::applicationTitle());
}

TEST_F(FilePrinter, AnUnreachableFolderFailsTheReceiptWithAMessage)
{
    TFilePrint::setOutputFolder(folder.filePath("нет такой папки"));
    // A missing folder is not created. The receipt returns a non-zero code, and both it and the X
    // report show an error naming the folder.
    const auto missing = CreateKKMDriver(6, "30");
    EXPECT_NE(missing->PrintCheck("30", {"Вата"}, {1}, {1}, {1}, {}, 1, 1, 1), 0);
    missing->XOtchet();
    EXPECT_TRUE(files().isEmpty());
    EXPECT_FALSE(QDir(folder.filePath("нет такой папки")).exists());
    ASSERT_EQ(messages.shown.size(), 2);
    for (const ui::Message &message : messages.shown) {
        EXPECT_EQ(message.icon, ui::Icon::Error);
        EXPECT_TRUE(message.text.contains("нет такой папки")) << message.text.toStdString();
    }
}

TEST_F(FilePrinter, AnswersItsQueries)
{
    EXPECT_EQ(printer->GetKKMNumber(), "504");
    EXPECT_EQ(printer->ErrorCode(), 0);
    EXPECT_EQ(printer->ErrorCodeStr(), "");
    EXPECT_EQ(printer->GetLastCheck(), 0);
    EXPECT_EQ(printer->GetSumRegistration(), 0.0);
    // PrintLine is accepted but writes no file.
    EXPECT_EQ(printer->PrintLine("строка", 0, false), 0);
    EXPECT_TRUE(files().isEmpty());
}

TEST(FilePrinterFolder, DefaultsToPrnInTheProgramFolderAndMakesIt)
{
    ui::ScopedClockFake clock{QDateTime(QDate(2026, 11, 30), QTime(8, 5, 59, 999))};
    ui::ScopedMessageFake messages;
    TFilePrint::setOutputFolder({});
    const QString prn = drivertest::programFolder() + "/prn";
    // An empty setting means the prn folder inside the program folder, with a trailing slash
    // added.
    EXPECT_EQ(TFilePrint::outputFolder(), prn + "/");
    QDir(prn).removeRecursively();
    // Unlike an explicitly set folder, the default one is created when it is missing. The name
    // 30112659999 comes from 30.11.26 at 59 s 999 ms.
    EXPECT_EQ(CreateKKMDriver(6, "")->PrintCheck("", {"Вата"}, {1}, {1}, {1}, {}, 1, 1, 1), 0);
    EXPECT_TRUE(QFile::exists(prn + "/30112659999.prn"));
    EXPECT_TRUE(messages.shown.isEmpty());
    QDir(prn).removeRecursively();

    TFilePrint::setOutputFolder("/srv/obmen/prn");
    // An explicitly set folder also gets the trailing slash.
    EXPECT_EQ(TFilePrint::outputFolder(), "/srv/obmen/prn/");
    TFilePrint::setOutputFolder({});
}

TEST_F(FilePrinter, LineAmountsRoundHalfAwayFromZero)
{
    EXPECT_EQ(printer->PrintCheck("30", {"Пипетка"}, {0.29}, {0.5}, {1}, {}, 0.15, 0.15, 1), 0);
    ASSERT_EQ(files().size(), 1);
    const QByteArray receipt = file(files().first());
    // 0.29 × 0.5 = 0.145, which is printed as 0,15.
    EXPECT_TRUE(receipt.contains(sys::toWindows1251(">0,500 x 0,29=0,15\r\n")));
    EXPECT_TRUE(receipt.contains(sys::toWindows1251(">Итого: 0,15 руб.\r\n")));
}
