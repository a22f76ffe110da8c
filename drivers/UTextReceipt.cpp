/*
 * Builds the text lines of a receipt for drivers without fiscal registration, and prints them one
 * at a time through any driver's PrintLine. Item, total and header lines are plain TextLine
 * values, so a caller can join them in any order before printing.
 */
#include "drivers/UTextReceipt.h"
#include "drivers/UKKMFormat.h"
#include "platform/sys/Money.h"
#include "drivers/UKPObject.h"
#include "drivers/UVendorLines.h"
#include "platform/ui/Clock.h"

QList<TextLine> kkm::itemLines(const TextReceiptItems &items)
{
    QList<TextLine> lines;
    for (int i = 0; i < items.names.size(); ++i) {
        lines.append({items.names[i], 0, false});
        // A missing price or quantity reads as 0 through value(), so a shorter list gives zero
        // amounts instead of an out-of-range read.
        lines.append({kkm::amountLine(items.quantities.value(i), items.prices.value(i)), 1, false});
    }
    return lines;
}

TextLine kkm::totalLine(const TextReceiptItems &items)
{
    qint64 total = 0;
    for (int i = 0; i < items.names.size(); ++i)
        total += money::lineAmount(items.prices.value(i), items.quantities.value(i));
    return {QStringLiteral("Итого: ") + kkm::kopecksText(total), 0, true};
}

QList<TextLine> kkm::saleHeaderLines(const QString &orgName, const QString &inn, const QString &address, const QString &checkNumber)
{
    return {{orgName, 2, true}, {inn, 2, false}, {address, 2, false}, {kkm::saleTitleLine(checkNumber, ui::clock().now()), 2, false}};
}

int kkm::printTextLines(TKPObject &driver, const QList<TextLine> &lines, const std::function<void(int)> &firstFailure)
{
    int first = 0;
    for (const TextLine &line : lines) {
        const int code = driver.PrintLine(line.text, line.align, line.wide);
        // Printing goes on after a failure; only the first non-zero code is kept and passed to
        // firstFailure.
        if (first == 0 && code != 0) {
            first = code;
            if (firstFailure)
                firstFailure(code);
        }
    }
    return first;
}
