/*
 * Builds the text lines and file names for the file printer. Receipts get a centred header, then a
 * left name line and a right amount line per item, then a computed total between short rules and
 * the footer. Reports get only a title and a rule, and file names come from the current time or
 * day.
 */
#include "drivers/UPrnReceiptFile.h"

#include "drivers/UKKMFormat.h"
#include "platform/sys/Money.h"

namespace prn {

namespace {

// Rules are centred lines of dashes; the shorter one frames the total.
const QString longRule = QStringLiteral("^") + QString(57, QLatin1Char('-'));
const QString shortRule = QStringLiteral("^") + QString(55, QLatin1Char('-'));

QString stamp(const QDateTime &now) { return now.toString(QStringLiteral("dd.MM.yy HH:mm")); }

}

QStringList receiptLines(const ReceiptHeader &header, const QStringList &Names, const QList<double> &Prices, const QList<double> &Quantities,
                         const QStringList &Footer, const QDateTime &now)
{
    QStringList lines{QStringLiteral("^@") + header.OrgName, QStringLiteral("^") + header.INN, QStringLiteral("^") + header.PointAddress,
                      QStringLiteral("^Чек продажи №") + header.CheckNumber + QStringLiteral(" от ") + stamp(now), longRule};
    qint64 total = 0;
    const qsizetype count = qMin(Names.size(), qMin(Prices.size(), Quantities.size()));
    for (qsizetype i = 0; i < count; ++i) {
        // An unnamed item is skipped before its amount is added, so it counts nowhere.
        if (Names[i].isEmpty())
            continue;
        const qint64 amount = money::lineAmount(Prices[i], Quantities[i]);
        total += amount;
        lines << QStringLiteral("<") + Names[i]
              << QStringLiteral(">%1 x %2=%3").arg(kkm::fixedNumber(Quantities[i], 3), kkm::fixedNumber(Prices[i], 2), kkm::kopecksText(amount));
    }
    lines << shortRule << QStringLiteral(">Итого: ") + kkm::kopecksText(total) + QStringLiteral(" руб.") << shortRule << Footer;
    return lines;
}

// Three empty lines follow the rule.
QStringList reportLines(char kind, const QDateTime &now) { return {QStringLiteral("^%1-отчет от ").arg(QLatin1Char(kind)) + stamp(now), longRule, {}, {}, {}}; }

QString receiptBaseName(const QDateTime &now) { return now.toString(QStringLiteral("ddMMyysszzz")); }

QString reportFileName(char kind, const QDate &day)
{
    return QStringLiteral("%1Otch").arg(QLatin1Char(kind)) + day.toString(QStringLiteral("ddMMyyyy")) + QStringLiteral(".prn");
}

}
