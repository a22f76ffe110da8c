/*
 * Drives the ESC printer driver through a pseudo-terminal and checks the exact bytes it writes,
 * with the command file Касса.esc in the program folder set up per test. The fixture deletes that
 * file, or a directory of that name, before and after each test, writes command lines in
 * Windows-1251, and connects a driver to the terminal's slave end. The tests then read back what
 * arrived. Messages go to a recording fake, and several tests require that none were shown.
 */
#include "drivers/UDriverFiles.h"
#include "drivers/UKKMDriverFactory.h"
#include "drivers/UStarESC.h"

#include "tests/drivers/support/DriverTestSupport.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/RecordingMessageService.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

using drivertest::bytes;

namespace {

// These are the same nine lines, in the same order, that the settings dialog writes for its
// preset; only the code page varies.
QStringList presetCommands(const QString &codePage)
{
    return {"Инициализация=27,29,116,34",
            "Кодировка=" + codePage,
            "Ширина ленты с широким текстом=24",
            "Ширина ленты с нормальным текстом=48",
            "Возврат каретки=10",
            "Перевод строки=13",
            "Широкий текст=14",
            "Обычный текст=20",
            "Отрезка=27,100,3"};
}

class EscPrinter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.isOpen());
        commandFile = drivertest::programFolder() + "/Касса.esc";
        removeCommandFile();
    }
    void TearDown() override { removeCommandFile(); }

    void removeCommandFile()
    {
        QFile::remove(commandFile);
        // QDir::rmdir removes only an empty directory, which is what the unreadable-file test
        // creates at this path.
        QDir().rmdir(commandFile);
    }
    void writeCommands(const QStringList &lines) { drivertest::writeFile(commandFile, kkm::windows1251Lines(lines)); }
    std::unique_ptr<TStarESC> connectedPrinter(int timeout = 5)
    {
        auto printer = std::make_unique<TStarESC>(30, "Касса", 0, false);
        EXPECT_TRUE(printer->DriverConnect(pty.slavePath(), 115200, timeout));
        return printer;
    }

    ui::ScopedMessageFake messages;
    drivertest::PseudoTerminal pty;
    QString commandFile;
};

// A short receipt block as the screens print it.
void printBlock(TKPObject &printer)
{
    printer.PrintLine("Аптека", 2, true);
    printer.PrintLine("Итого: 125,50", 1, false);
    printer.PrintLine(QString("0123456789").repeated(5) + "  хвост ", 0, false);
    printer.FeedLines(2);
    printer.CutCheck(0);
    printer.EndWork();
}

}

TEST_F(EscPrinter, SendsAReceiptBlockInTheFileCodePage)
{
    const struct
    {
        const char *codePage;
        QByteArray (*encode)(const QString &);
    } cases[] = {{"WIN1251", sys::toWindows1251}, {"DOS", sys::toCp866}, {"dos", sys::toWindows1251}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.codePage);
        writeCommands(presetCommands(c.codePage));
        auto printer = connectedPrinter();
        printBlock(*printer);

        const QByteArray lineEnd = bytes({10, 13});
        // The printable width is the configured width minus one. The wide line centres "Аптека" in
        // 23 as 9 + 6 + 9, the right-aligned total fills 47, and the third line splits into 47
        // characters plus "789  хвост" trimmed and padded to 47. A mode byte (14 wide, 20 normal)
        // comes before each chunk and the Возврат каретки then Перевод строки bytes after it.
        // FeedLines(2) adds two more line ends, followed by the cut bytes and EndWork's single
        // byte.
        const QByteArray expected = bytes({27, 29, 116, 34}) + bytes({14}) + c.encode(QString(9, ' ') + "Аптека" + QString(9, ' ')) + lineEnd + bytes({20})
                                    + c.encode(QString(34, ' ') + "Итого: 125,50") + lineEnd + bytes({20})
                                    + c.encode(QString("0123456789").repeated(4) + "0123456") + lineEnd + bytes({20})
                                    + c.encode(QString("789  хвост").leftJustified(47)) + lineEnd + lineEnd + lineEnd + bytes({27, 100, 3}) + bytes({30});
        EXPECT_EQ(pty.read(expected.size()), expected);
        EXPECT_TRUE(printer->DriverDisconnect());
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(EscPrinter, WithoutCommandFileSendsBareChunksAtDefaultWidths)
{
    auto printer = connectedPrinter(0);
    printer->PrintLine("ABCDEFGHIJKLMNOPQRSTUVWXY", 0, false);
    printer->PrintLine("Широкая строка", 1, true);
    printer->FeedLines(3);
    printer->CutCheck(1);
    printer->EndWork();
    // With no command file, chunks hold 19 normal or 9 wide characters and no init, mode, line-end
    // or cut bytes are sent. Only EndWork's byte follows the text.
    const QByteArray expected =
        QByteArray("ABCDEFGHIJKLMNOPQRS") + "TUVWXY" + QByteArray(13, ' ') + sys::toWindows1251("Широкая с") + sys::toWindows1251("    трока") + bytes({30});
    EXPECT_EQ(pty.read(expected.size()), expected);
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(EscPrinter, BlankTextSendsNothingAndEndWorkOneByte)
{
    writeCommands(presetCommands("WIN1251"));
    auto printer = connectedPrinter();
    // Connecting sends the initialisation bytes at once, so they are read off before anything else
    // is checked.
    ASSERT_EQ(pty.read(4), bytes({27, 29, 116, 34}));
    EXPECT_EQ(printer->PrintLine(" \t  ", 0, false), 0);
    printer->FeedLines(0);
    printer->FeedLines(-2);
    printer->EndWork();
    // Blank text and zero or negative feeds send nothing, so EndWork's byte is the next one to
    // arrive.
    EXPECT_EQ(pty.read(1), bytes({30}));
}

TEST_F(EscPrinter, ClampsLineWidthsBelowTwo)
{
    for (const char *width : {"1", "0", "-3"}) {
        SCOPED_TRACE(width);
        writeCommands({QString("Ширина ленты с нормальным текстом=") + width, "Перевод строки=13"});
        auto printer = connectedPrinter(0);
        EXPECT_EQ(printer->PrintLine("AB", 0, false), 0);
        // Each width below two is taken as two, which leaves one printable character per line,
        // each followed by the Перевод строки byte 13.
        EXPECT_EQ(pty.read(4), QByteArray("A\rB\r"));
    }
}

TEST_F(EscPrinter, RefusesSaleAndReturnReceiptsWithAMessage)
{
    writeCommands(presetCommands("WIN1251"));
    auto printer = connectedPrinter();
    ASSERT_EQ(pty.read(4), bytes({27, 29, 116, 34}));
    EXPECT_NE(printer->PrintCheck("30", {"Анальгин"}, {12.5}, {1}, {1}, {}, 12.5, 20, 1), 0);
    EXPECT_NE(printer->PrintReturnCheck("30", {"Анальгин"}, {12.5}, {1}, {1}, 12.5, 1), 0);
    ASSERT_EQ(messages.shown.size(), 2);
    for (const ui::Message &message : messages.shown) {
        EXPECT_EQ(message.caption, ui::applicationTitle());
        EXPECT_EQ(message.icon, ui::Icon::Warning);
        EXPECT_EQ(message.text, "Принтер ESC не печатает кассовые чеки. Чек не напечатан.");
    }
    // A refused receipt sends nothing to the port beyond the initialisation bytes read earlier.
    EXPECT_EQ(pty.read(0), QByteArray());
}

TEST_F(EscPrinter, PortThatDoesNotOpenFailsAtOnce)
{
    writeCommands(presetCommands("WIN1251"));
    for (const char *port : {"COM99", "/dev/kviron-no-such-port", "", "../etc/passwd"}) {
        SCOPED_TRACE(port);
        if (QString(port) == "COM99" && QFile::exists("/dev/ttyS98"))
            continue;
        TStarESC printer(30, "Касса", 0, false);
        // A port that cannot be opened fails within this call. Afterwards PrintLine returns 0, and
        // EndWork and DriverDisconnect still go through with no message shown.
        EXPECT_FALSE(printer.DriverConnect(port, 9600, 50));
        EXPECT_EQ(printer.PrintLine("Текст", 0, false), 0);
        printer.EndWork();
        EXPECT_TRUE(printer.DriverDisconnect());
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(EscPrinter, APrinterThatTakesNothingMoreCostsOnlyTheTimeOuts)
{
    // Nobody reads the terminal: once its buffer is full every write gives up
    // after the time-out and its bytes are dropped.
    writeCommands({"Ширина ленты с нормальным текстом=4001"});
    // 4001 is above the 1000 limit, so the driver uses its default width instead of the file's
    // value.
    auto printer = connectedPrinter(1);
    const QString text = QString(4000, 'x').repeated(100);
    EXPECT_EQ(printer->PrintLine(text, 0, false), 0);
    printer->EndWork();
    const QByteArray received = pty.read(1);
    EXPECT_GT(received.size(), 0);
    EXPECT_LT(received.size(), text.size());
}

TEST_F(EscPrinter, ThePortIsFreeAgainWhenTheDriverIsGone)
{
    // Destroying the first driver must release the port so that a second one can open the same
    // slave end.
    connectedPrinter(0).reset();
    auto next = std::make_unique<TStarESC>(30, "Касса", 0, false);
    EXPECT_TRUE(next->DriverConnect(pty.slavePath(), 9600, 0));
    next->EndWork();
    EXPECT_EQ(pty.read(1), bytes({30}));
}

TEST_F(EscPrinter, UnreadableCommandFileIsReportedAndTheDriverStillWorks)
{
    ASSERT_TRUE(QDir().mkdir(commandFile));
    // Type 4 builds the ESC driver. A directory in place of the command file makes creation report
    // an error, yet a driver is still returned and works.
    const auto printer = CreateKKMDriver(4, "30");
    ASSERT_NE(printer, nullptr);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].caption, ui::applicationTitle());
    EXPECT_EQ(messages.shown[0].icon, ui::Icon::Error);
    EXPECT_EQ(messages.shown[0].text, "Не удалось создать объект для работы с принтером!");
    EXPECT_TRUE(printer->DriverConnect(pty.slavePath(), 9600, 0));
    printer->EndWork();
    EXPECT_EQ(pty.read(1), bytes({30}));
}

TEST_F(EscPrinter, PropertiesDialogSavesAndTheDriverPrintsWithTheNewFile)
{
    ui::ScopedDialogFake dialogs;
    dialogs.accept([](QDialog &dialog) {
        dialog.findChild<QPushButton *>("BitBtn1")->click();
        dialog.findChild<QRadioButton *>("rbCodeDOS")->setChecked(true);
        dialog.findChild<QPushButton *>("BitBtn2")->click();
    });
    auto printer = connectedPrinter(0);
    printer->ShowProperties();
    EXPECT_EQ(dialogs.dialogs, QStringList{"frmConfigESC"});
    printer->PrintLine("Чек", 0, true);
    // After the dialog saves a DOS preset, the next line is encoded in CP866 and padded to 23, the
    // wide width 24 minus one, which shows the driver read the new file.
    const QByteArray expected = bytes({14}) + sys::toCp866(QString("Чек").leftJustified(23)) + bytes({10, 13});
    EXPECT_EQ(pty.read(expected.size()), expected);
}

TEST_F(EscPrinter, PropertiesDialogCancelledChangesNothing)
{
    writeCommands({"Ширина ленты с нормальным текстом=5"});
    const QByteArray before = drivertest::readFile(commandFile);
    ui::ScopedDialogFake dialogs;
    dialogs.reject();
    auto printer = connectedPrinter(0);
    printer->ShowProperties();
    EXPECT_EQ(drivertest::readFile(commandFile), before);
    printer->PrintLine("ABCDE", 0, false);
    // The kept width 5 gives chunks of 4: "ABCD", then "E" padded to "E   ". There are no line-end
    // bytes because the file defines none.
    EXPECT_EQ(pty.read(8), QByteArray("ABCDE   "));
}
