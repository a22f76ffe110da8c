/*
 * Tests the receipt driver that lays receipt lines out as text boxes on a report page and sends
 * the page to a named printer at EndWork. DriverConnect takes the line width from its third
 * argument and turns the layout for port COM-2. StartWork begins a fresh page, and PrintLine,
 * FeedLines and PrintCheck append boxes stacked down the page, or across it when the layout is
 * turned. The tests read the boxes back through boxes and page. KassaPdf redirects the printer
 * Касса into a temporary PDF file.
 */
#include "drivers/UKKMDriverFactory.h"
#include "drivers/UWindowsPrinter.h"
#include "platform/report/Node.h"
#include "platform/report/Printers.h"
#include "platform/report/Report.h"
#include "platform/report/RuntimePage.h"
#include "platform/report/UiHooks.h"
#include "platform/ui/Clock.h"
#include "tests/platform/report/ReportFixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using report::HAlign;
using report::TextBox;

namespace {

// Returns the text boxes of the first page only, or none when the report has no pages yet.
std::vector<TextBox> boxes(const TWindowsPrinter &printer)
{
    auto pages = printer.Report()->reportTemplate().pages();
    return pages.empty() ? std::vector<TextBox>{} : report::RuntimePage(*pages.front()).textBoxes();
}

// Assumes the report has at least one page.
const report::Node &page(const TWindowsPrinter &printer) { return *printer.Report()->reportTemplate().pages().front(); }

// A printer "Касса" that prints into a PDF file of the test's own folder.
struct KassaPdf
{
    QTemporaryDir dir;
    // Initialised after dir because it is declared after it, so the folder already exists when the
    // path is built.
    QString pdf = dir.filePath(QStringLiteral("kassa.pdf"));
    QStringList errors;
    KassaPdf()
    {
        // Installs a printer list holding only Касса and collects report errors for the test. The
        // destructor puts back no printers and no reporter.
        auto printers = std::make_shared<report::PdfFilePrinters>();
        printers->add(QStringLiteral("Касса"), pdf);
        report::Printers::setCurrent(printers);
        report::setErrorReporter([this](const QString &t) { errors << t; });
    }
    ~KassaPdf()
    {
        report::Printers::setCurrent(nullptr);
        report::setErrorReporter({});
    }
};

} // namespace

TEST(WindowsPrinter, LineBoxesFollowFontSizeLengthAndWidth)
{
    TWindowsPrinter printer(10, QStringLiteral("Касса"), 0, false);
    // The third argument, 250, becomes each box's width and the paper width.
    printer.DriverConnect(QStringLiteral("COM1"), 9600, 250);
    printer.StartWork();
    printer.PrintLine(QString(30, QLatin1Char('a')), 0, false);
    printer.PrintLine(QString(19, QLatin1Char('b')), 1, false);
    printer.PrintLine(QString(19, QLatin1Char('c')), 2, true);
    // Font size 7 falls back to a plain 10-point, left-aligned line.
    printer.PrintLine(QString(), 7, false);
    // FeedLines(2) adds two blank boxes; zero and negative counts add none.
    printer.FeedLines(2);
    printer.FeedLines(0);
    printer.FeedLines(-1);
    // Each box starts 2 units below the previous box's bottom: 1 + 32 + 2 = 35, 35 + 16 + 2 = 53,
    // 53 + 38 + 2 = 93. Font 1 aligns right, font 2 centres at 12 points, and every box is bold
    // whatever PrintLine's flag.
    const struct
    {
        int top, height;
        double fontSize;
        HAlign align;
        const char *text;
    } expected[] = {
        {1, 32, 10, HAlign::Left, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
        {35, 16, 10, HAlign::Right, "bbbbbbbbbbbbbbbbbbb"},
        {53, 38, 12, HAlign::Center, "ccccccccccccccccccc"},
        {93, 16, 10, HAlign::Left, ""},
        {111, 16, 10, HAlign::Left, " "},
        {129, 16, 10, HAlign::Left, " "},
    };
    const auto got = boxes(printer);
    ASSERT_EQ(got.size(), std::size(expected));
    for (size_t i = 0; i < got.size(); ++i) {
        const auto &b = got[i];
        const auto &e = expected[i];
        EXPECT_EQ(b.top, e.top) << i;
        EXPECT_EQ(b.left, 5) << i;
        EXPECT_EQ(b.width, 250) << i;
        EXPECT_EQ(b.height, e.height) << i;
        EXPECT_EQ(b.fontSize, e.fontSize) << i;
        EXPECT_TRUE(b.bold) << i;
        EXPECT_EQ(b.rotation, 0) << i;
        EXPECT_EQ(b.vAlign, report::VAlign::Top) << i;
        EXPECT_EQ(b.hAlign, e.align) << i;
        EXPECT_EQ(b.text, QString::fromUtf8(e.text)) << i;
    }
    const report::Node &p = page(printer);
    EXPECT_EQ(p.number(QStringLiteral("LeftMargin")), 0);
    EXPECT_EQ(p.number(QStringLiteral("TopMargin")), 0);
    EXPECT_EQ(p.number(QStringLiteral("RightMargin")), 10);
    EXPECT_EQ(p.number(QStringLiteral("BottomMargin")), 10);
    // PaperWidth is kept in millimetres, so it converts back to the 250 units of the connect
    // width; the height stays at 297.
    EXPECT_NEAR(p.number(QStringLiteral("PaperWidth")) * report::kUnitsPerMm, 250, 1e-6);
    EXPECT_EQ(p.number(QStringLiteral("PaperHeight")), 297);
}

TEST(WindowsPrinter, LineExtentSteps)
{
    const struct
    {
        int length, size, extent;
    } cases[] = {{30, 10, 32}, {19, 10, 16}, {19, 12, 38}, {0, 10, 16}, {20, 10, 32}, {40, 10, 48}, {10, 11, 18}, {0, 0, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(TWindowsPrinter::lineExtent(c.length, c.size), c.extent) << c.length << " " << c.size;
}

TEST(WindowsPrinter, OnlyExactCom2TurnsTheLayout)
{
    const struct
    {
        std::vector<const char *> ports;
        bool rotated;
    } cases[] = {
        {{"COM-2"}, true}, {{"com-2"}, false}, {{"COM2"}, false}, {{""}, false}, {{"COM-2", ""}, true}, {{"COM-2", "COM1"}, false},
    };
    for (const auto &c : cases) {
        TWindowsPrinter printer(10, QStringLiteral("Касса"), 0, false);
        for (const char *port : c.ports)
            printer.DriverConnect(QString::fromUtf8(port), 0, 300);
        EXPECT_EQ(printer.rotated(), c.rotated) << c.ports.back();
    }

    TWindowsPrinter printer(10, QStringLiteral("Касса"), 0, false);
    printer.DriverConnect(QStringLiteral("COM-2"), 0, 300);
    printer.StartWork();
    printer.PrintLine(QStringLiteral("Первая"), 0, false);
    printer.PrintLine(QStringLiteral("Вторая"), 2, true);
    const auto got = boxes(printer);
    ASSERT_EQ(got.size(), 2u);
    // Turned boxes run across the page: the second starts at 1 + 16 + 2 = 19, and each box is 300
    // high, taken from the connect argument.
    EXPECT_EQ(got[0].left, 1);
    EXPECT_EQ(got[1].left, 19);
    for (const auto &b : got) {
        EXPECT_EQ(b.rotation, 90);
        EXPECT_EQ(b.top, 5);
        EXPECT_EQ(b.height, 300);
    }
    EXPECT_EQ(got[0].width, 16);
    EXPECT_EQ(got[1].width, 19);
    // The paper turns as well: its height carries the 300 units and its width is 210.
    EXPECT_NEAR(page(printer).number(QStringLiteral("PaperHeight")) * report::kUnitsPerMm, 300, 1e-6);
    EXPECT_EQ(page(printer).number(QStringLiteral("PaperWidth")), 210);
}

TEST(WindowsPrinter, ReceiptAndReturnLayouts)
{
    sys::ScopedFake<ui::ClockSlot, ui::FakeClock> clock(QDateTime(QDate(2026, 5, 14), QTime(18, 5)));
    TWindowsPrinter printer(10, QStringLiteral("Касса"), 0, false);
    printer.OrgName = QStringLiteral("ООО Ромашка");
    printer.INN = QStringLiteral("7701234567");
    printer.PointAddress = QStringLiteral("ул. Ленина, 1");
    printer.CheckNumber = QStringLiteral("17");
    printer.DriverConnect(QStringLiteral("COM1"), 0, 300);
    printer.StartWork();
    // The sum 999 and the paid 1000 are not what gets printed. Итого 46,30 is 25,00 + 21,30,
    // computed from the items.
    printer.PrintCheck(QStringLiteral("30"), {QStringLiteral("Аспирин"), QStringLiteral("Йод")}, {12.5, 7.1}, {2, 3}, {1, 1}, {QStringLiteral("Спасибо!")}, 999,
                       1000, 1);
    // Header lines are centred, with the organisation at 12 points. The footer line follows the
    // items, then a blank line, then the 12-point total.
    const struct
    {
        const char *text;
        HAlign align;
        double size;
    } sale[] = {
        {"ООО Ромашка", HAlign::Center, 12},
        {"ИНН 7701234567", HAlign::Center, 10},
        {"ул. Ленина, 1", HAlign::Center, 10},
        {"Чек продажи 17 от 14.05.26 18:05", HAlign::Center, 10},
        {"Аспирин", HAlign::Left, 10},
        {"2,000 x 12,50 = 25,00", HAlign::Right, 10},
        {"Йод", HAlign::Left, 10},
        {"3,000 x 7,10 = 21,30", HAlign::Right, 10},
        {"Спасибо!", HAlign::Left, 10},
        {"", HAlign::Left, 10},
        {"Итого: 46,30", HAlign::Left, 12},
    };
    auto got = boxes(printer);
    ASSERT_EQ(got.size(), std::size(sale));
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].text, QString::fromUtf8(sale[i].text)) << i;
        EXPECT_EQ(got[i].hAlign, sale[i].align) << i;
        EXPECT_EQ(got[i].fontSize, sale[i].size) << i;
    }

    // A second StartWork discards the first page's lines.
    printer.StartWork();
    printer.PrintReturnCheck(QStringLiteral("30"), {QStringLiteral("Йод")}, {7.1}, {1}, {1}, 7.1, 1);
    got = boxes(printer);
    // Only six boxes and a top of 1 show that the sale's lines are gone; the fourth box names the
    // return.
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0].top, 1);
    EXPECT_EQ(got[3].text, QStringLiteral("Чек возврата"));
    EXPECT_EQ(got[5].text, QStringLiteral("1,000 x 7,10 = 7,10"));
}

TEST(WindowsPrinter, ZeroTimeoutGivesZeroWidths)
{
    TWindowsPrinter printer(10, QStringLiteral("Касса"), 0, false);
    // With a zero width argument, the boxes and the paper get no width at all.
    printer.DriverConnect(QString(), 0, 0);
    printer.StartWork();
    printer.PrintLine(QStringLiteral("x"), 0, false);
    EXPECT_EQ(boxes(printer).front().width, 0);
    EXPECT_EQ(page(printer).number(QStringLiteral("PaperWidth")), 0);
}

TEST(WindowsPrinter, ConnectFailsWithoutTheNamedPrinter)
{
    KassaPdf kassa;
    TWindowsPrinter present(10, QStringLiteral("Касса"), 0, false);
    // Connect succeeds only when the current printer list has the driver's printer name.
    EXPECT_TRUE(present.DriverConnect(QStringLiteral("COM1"), 0, 300));
    TWindowsPrinter missing(10, QStringLiteral("Нет такого"), 0, false);
    EXPECT_FALSE(missing.DriverConnect(QStringLiteral("COM1"), 0, 300));
    // Printing operations before StartWork do nothing.
    EXPECT_EQ(missing.PrintLine(QStringLiteral("x"), 0, false), 0);
    // EndWork on a driver that failed to connect reports no error.
    missing.EndWork();
    EXPECT_TRUE(kassa.errors.isEmpty());
}

TEST(WindowsPrinter, EndWorkPrintsThePageOnTheNamedPrinter)
{
    KassaPdf kassa;
    sys::ScopedFake<ui::ClockSlot, ui::FakeClock> clock(QDateTime(QDate(2026, 5, 14), QTime(18, 5)));
    // The factory's type 3 driver prints on Касса here, so its page lands in the KassaPdf file.
    auto driver = CreateKKMDriver(3, QStringLiteral("10"));
    ASSERT_NE(driver, nullptr);
    driver->OrgName = QStringLiteral("ООО Ромашка");
    driver->CheckNumber = QStringLiteral("5");
    ASSERT_TRUE(driver->DriverConnect(QStringLiteral("COM1"), 0, 280));
    driver->StartWork();
    driver->PrintCheck(QString(), {QStringLiteral("Аспирин")}, {12.5}, {2}, {1}, {}, 25, 25, 1);
    driver->EndWork();
    EXPECT_TRUE(kassa.errors.isEmpty()) << kassa.errors.join(QLatin1Char('\n')).toStdString();
    // The PDF text must hold the header, item and total lines of the 25,00 sale.
    const QString text = reporttest::pdfText(kassa.pdf);
    for (const char *line : {"ООО Ромашка", "Чек продажи 5 от 14.05.26 18:05", "Аспирин", "2,000 x 12,50 = 25,00", "Итого: 25,00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();
}
