/*
 * Lays out a receipt as a report page built at run time and prints it on a named printer.
 * StartWork creates a new report with one page, sized by the Timeout given to DriverConnect. Each
 * PrintLine adds a bold text box at FPosition and advances FPosition by the line's extent, so
 * lines count only between StartWork and EndWork. PrintCheck and PrintReturnCheck compose the
 * header, goods and total from PrintLine calls. EndWork prepares and prints the report, and shows
 * the report's error if either step fails.
 */
#include "drivers/UWindowsPrinter.h"

#include "drivers/UKKMFormat.h"
#include "platform/sys/Money.h"
#include "platform/report/Printers.h"
#include "platform/report/Report.h"
#include "platform/report/ReportWindows.h"
#include "platform/report/RuntimePage.h"
#include "platform/report/UiHooks.h"
#include "platform/ui/Clock.h"

#include <cmath>

namespace {

// The offset of every box from the page edge across the lines, and the gap added after each line,
// in report units.
constexpr int LeftInset = 5;
constexpr int LineSpacing = 2;

report::HAlign alignOf(qint16 Align)
{
    switch (Align) {
    case 1: return report::HAlign::Right;
    case 2: return report::HAlign::Center;
    // Any Align other than 1 or 2, negatives included, gives left alignment.
    default: return report::HAlign::Left;
    }
}

report::Node *pageOf(report::Report *r)
{
    if (!r)
        return nullptr;
    auto pages = r->reportTemplate().pages();
    // Only the first page receives lines; with no report or no page, PrintLine adds nothing.
    return pages.empty() ? nullptr : pages.front();
}

}

TWindowsPrinter::TWindowsPrinter(int Password, const QString &Name, int Reserved, bool TestMode) : TKPObject(Password, Name, Reserved, TestMode)
{
    // Password is kept because PrintLine takes its font size from FPassword.
    FPassword = Password;
    FName = Name;
    FReserved = Reserved;
    FTestMode = TestMode;
}

TWindowsPrinter::~TWindowsPrinter() = default;

bool TWindowsPrinter::DriverConnect(const QString &Port, int, int Timeout)
{
    if (!Port.isEmpty())
        FRotated = Port == QLatin1String("COM-2");
    FTimeout = Timeout;
    // Connecting only checks that the printer exists at this moment; nothing is opened.
    return report::Printers::current().exists(FName);
}

void TWindowsPrinter::StartWork()
{
    // Each StartWork replaces the previous report, so lines added before it are dropped.
    FReport = std::make_unique<report::Report>();
    FReport->setPrinterName(FName);
    FReport->reportTemplate().root().setAttr(QStringLiteral("PrintOptions.Copies"), QStringLiteral("1"));
    FPosition = 1;
    report::RuntimePage page(FReport->reportTemplate().addPage());
    page.setMargins(0, 0);
    // In the rotated layout the lines run along the page's height, so Timeout fixes the height
    // instead of the width.
    if (FRotated)
        page.setHeight(FTimeout);
    else
        page.setWidth(FTimeout);
}

int TWindowsPrinter::lineExtent(int length, int fontSize)
{
    // Integer division: at font size 10, 25 characters give 250/200 = 1 step and an extent of
    // round(10 x 1.6 x 2) = 32; 19 characters give 0 steps and 16.
    const int steps = length * fontSize / 200;
    return int(std::lround(fontSize * 1.6 * (steps + 1)));
}

int TWindowsPrinter::PrintLine(const QString &Text, qint16 Align, bool Wide)
{
    report::Node *node = pageOf(FReport.get());
    // Before StartWork there is no page, so the line is dropped and 0 is still returned.
    if (!node)
        return 0;
    report::TextBox box;
    box.text = Text;
    // A wide line is two points larger than the base size taken from Password.
    box.fontSize = FPassword + (Wide ? 2 : 0);
    box.bold = true;
    const int extent = lineExtent(int(Text.size()), int(box.fontSize));
    // When rotated, FPosition moves along the left edge and the box turned by 90 degrees spans the
    // column's height; otherwise FPosition moves down from the top.
    if (FRotated) {
        box.rotation = 90;
        box.left = FPosition;
        box.top = LeftInset;
        box.height = FTimeout;
        box.width = extent;
    } else {
        box.top = FPosition;
        box.left = LeftInset;
        box.width = FTimeout;
        box.height = extent;
    }
    box.vAlign = report::VAlign::Top;
    box.hAlign = alignOf(Align);
    report::RuntimePage(*node).addText(box);
    // For example, an extent of 32 moves FPosition from 1 to 35 for the next line.
    FPosition += extent + LineSpacing;
    return 0;
}

void TWindowsPrinter::FeedLines(int Count)
{
    // Each fed line is a single space at the base size, so it advances by lineExtent(1, size) plus
    // the spacing.
    for (int i = 0; i < Count; ++i)
        PrintLine(QStringLiteral(" "), 0, false);
}

void TWindowsPrinter::printHeader(const QString &title)
{
    PrintLine(OrgName, 2, true);
    PrintLine(QStringLiteral("ИНН ") + INN, 2, false);
    PrintLine(PointAddress, 2, false);
    PrintLine(title, 2, false);
}

void TWindowsPrinter::printGoods(const QStringList &Names, const QList<double> &Prices, const QList<double> &Quantities, qint64 *totalKopecks)
{
    // Items past the shortest of the three lists are skipped instead of being read out of range.
    const qsizetype count = std::min({Names.size(), Prices.size(), Quantities.size()});
    for (qsizetype i = 0; i < count; ++i) {
        // The kopecks printed on the line are the same ones added to the total, so the "Итого"
        // line matches the printed amounts.
        const qint64 kopecks = money::lineAmount(Prices[i], Quantities[i]);
        PrintLine(Names[i], 0, false);
        PrintLine(kkm::fixedNumber(Quantities[i], 3) + QStringLiteral(" x ") + kkm::fixedNumber(Prices[i], 2) + QStringLiteral(" = ")
                      + kkm::kopecksText(kopecks),
                  1, false);
        if (totalKopecks)
            *totalKopecks += kopecks;
    }
}

int TWindowsPrinter::PrintCheck(const QString &, const QStringList &Names, const QList<double> &Prices, const QList<double> &Quantities, const QList<int> &,
                                const QStringList &Footer, double, double, int)
{
    // The title uses CheckNumber and the clock's current time; the password, departments, sum,
    // payment and pay type are not used by this printer.
    printHeader(QStringLiteral("Чек продажи ") + CheckNumber + QStringLiteral(" от ") + ui::clock().now().toString(QStringLiteral("dd.MM.yy HH:mm")));
    qint64 total = 0;
    printGoods(Names, Prices, Quantities, &total);
    for (const QString &line : Footer)
        PrintLine(line, 0, false);
    // An empty line separates the footer from the total.
    PrintLine(QString(), 0, false);
    PrintLine(QStringLiteral("Итого: ") + kkm::kopecksText(total), 0, true);
    return 0;
}

int TWindowsPrinter::PrintReturnCheck(const QString &, const QStringList &Names, const QList<double> &Prices, const QList<double> &Quantities,
                                      const QList<int> &, double, int)
{
    printHeader(QStringLiteral("Чек возврата"));
    // A return receipt prints no total, so nullptr skips the summing.
    printGoods(Names, Prices, Quantities, nullptr);
    return 0;
}

void TWindowsPrinter::EndWork()
{
    // Without a StartWork there is no report to print.
    if (!FReport)
        return;
    FReport->setPrinterName(FName);
    // Printing is not tried when prepare fails; either failure reports the report's last error.
    if (!FReport->prepare() || !report::print(*FReport, false))
        report::reportError(FReport->lastError());
}
