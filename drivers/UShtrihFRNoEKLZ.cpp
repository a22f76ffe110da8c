/*
 * Prints the sale only as text through the fiscal driver: header, item lines, footer and a
 * computed total go through printTextLines, and each failure is passed to receiptFailed. Four
 * lines are fed even after a failure, and Sum, Paid and PayType are ignored.
 */
#include "drivers/UShtrihFRNoEKLZ.h"
#include "drivers/UTextReceipt.h"

int TShtrihFRNoEKLZ::PrintCheck(const QString &, const QStringList &Names, const QList<double> &Prices, const QList<double> &Quantities, const QList<int> &,
                                const QStringList &Footer, double, double, int)
{
    if (!hasServer())
        return 0;
    beginReceipt();
    const TextReceiptItems items{Names, Prices, Quantities};
    QList<TextLine> lines = kkm::saleHeaderLines(OrgName, INN, PointAddress, CheckNumber);
    lines += kkm::itemLines(items);
    for (const QString &text : Footer)
        lines.append({text, 0, false});
    lines.append(kkm::totalLine(items));
    const int code = kkm::printTextLines(*this, lines, [this](int failed) { receiptFailed(failed); });
    FeedLines(4);
    return code;
}
