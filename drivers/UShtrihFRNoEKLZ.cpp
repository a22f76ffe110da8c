#include "drivers/UShtrihFRNoEKLZ.h"
#include "drivers/UTextReceipt.h"

int TShtrihFRNoEKLZ::PrintCheck(const QString &, const QStringList &Names, const QList<double> &Prices,
                                const QList<double> &Quantities, const QList<int> &,
                                const QStringList &Footer, double, double, int)
{
    if (!HasServer())
        return 0;
    BeginReceipt();
    const TextReceiptItems items{Names, Prices, Quantities};
    QList<TextLine> lines = SaleHeaderLines(OrgName, INN, PointAddress, CheckNumber);
    lines += ItemLines(items);
    for (const QString &text : Footer)
        lines.append({text, 0, false});
    lines.append(TotalLine(items));
    const int code = PrintTextLines(*this, lines, [this](int failed) { ReceiptFailed(failed); });
    FeedLines(4);
    return code;
}
