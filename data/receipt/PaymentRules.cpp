/*
 * Derives the register's payment figures in kopecks, namely the amount reported as paid and the
 * change label, and builds the receipt's footer lines.
 */
#include "data/receipt/PaymentRules.h"
#include "data/receipt/PayTypeButtons.h"

Kopecks receipt::amountPaid(int payTypeId, const QString &cashText, Kopecks sum)
{
    if (payTypeId != kCashPayTypeId)
        return sum;
    const auto cash = parseMoney(cashText);
    // Cash that is missing, unparsable or below the sum yields the sum.
    return cash && *cash > sum ? *cash : sum;
}

QString receipt::changeText(const QString &cashText, Kopecks sum)
{
    const Kopecks cash = parseMoney(cashText).value_or(0);
    // Cash equal to the sum shows no change.
    return cash > sum ? formatMoney(cash - sum) : QString();
}

QStringList receipt::receiptFooter(double discountPercent, Kopecks discountSum, const QString &userName)
{
    QStringList footer;
    if (discountPercent > 0)
        footer << QStringLiteral("Процент скидки - ") + QString::asprintf("  %.2f", discountPercent);
    if (discountSum > 0)
        footer << QStringLiteral("Сумма скидки ") + QString::asprintf("      %.2f", toRoubles(discountSum)) + QStringLiteral(" руб.");
    // The pharmacist line is always added, even for an empty name.
    footer << QStringLiteral("Фармацевт _________ ") + userName;
    return footer;
}
