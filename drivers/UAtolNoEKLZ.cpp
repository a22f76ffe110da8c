/*
 * Replaces the fiscal sale, return and report operations of TAtolFR with plain printing. Each
 * operation builds a list of text lines and prints them through printTextLines, which passes a
 * failed line's code to receiptFailed, and then feeds paper. Sums, payment type and departments
 * are ignored, and so are the prices on returns.
 */
#include "drivers/UAtolNoEKLZ.h"
#include "drivers/UTextReceipt.h"

int TAtolFRNoEKLZ::PrintCheck(const QString &, const QStringList &Names, const QList<double> &Prices, const QList<double> &Quantities, const QList<int> &,
                              const QStringList &Footer, double, double, int)
{
    if (!hasServer())
        return 0;
    beginReceipt();
    set(QStringLiteral("DeviceEnabled"), true);
    setPassword();
    const TextReceiptItems items{Names, Prices, Quantities};
    // The sale prints a header from the organisation fields and receipt number, the items, the
    // footer lines, a blank line, then a total computed from the items and not from Sum.
    QList<TextLine> lines = kkm::saleHeaderLines(OrgName, INN, PointAddress, CheckNumber);
    lines += kkm::itemLines(items);
    for (const QString &text : Footer)
        lines.append({text, 0, false});
    lines.append({QString(), 0, false});
    lines.append(kkm::totalLine(items));
    const int code = kkm::printTextLines(*this, lines, [this](int failed) { receiptFailed(failed); });
    // Paper is fed even when a line failed, and the print answer is returned after the feed.
    FeedLines(4);
    return code;
}

int TAtolFRNoEKLZ::PrintReturnCheck(const QString &, const QStringList &Names, const QList<double> &, const QList<double> &, const QList<int> &, double, int)
{
    if (!hasServer())
        return 0;
    beginReceipt();
    // A return prints only a wide title and the item names.
    QList<TextLine> lines = {{QStringLiteral("Возвратный чек"), 2, true}};
    for (const QString &name : Names)
        lines.append({name, 0, false});
    const int code = kkm::printTextLines(*this, lines, [this](int failed) { receiptFailed(failed); });
    FeedLines(3);
    return code;
}

void TAtolFRNoEKLZ::titleReport(const QString &title)
{
    PrintLine(title, 2, true);
    FeedLines(3);
}

void TAtolFRNoEKLZ::XOtchet()
{
    if (!hasServer())
        return;
    setPassword();
    // In test mode an X report prints nothing and the Z report is skipped entirely; the section
    // report prints in either mode.
    if (!FTestMode)
        titleReport(QStringLiteral("X-отчет"));
}

void TAtolFRNoEKLZ::ZOtchet()
{
    if (!hasServer() || FTestMode)
        return;
    setPassword();
    titleReport(QStringLiteral("Z-отчет"));
}

void TAtolFRNoEKLZ::SectionOtchet()
{
    if (!hasServer())
        return;
    setPassword();
    titleReport(QStringLiteral("Отчет по секциям"));
}
