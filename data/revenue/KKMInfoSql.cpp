/*
 * Holds the SQL that groups today's register receipts, and turns those groups into the lines of
 * the information block printed after a Z report.
 */
#include "data/revenue/KKMInfoSql.h"

#include <QLocale>

namespace kkminfosql {

// Today runs from current_date up to the start of the next day. State 3 is labelled paid and state
// 4 returned, and rows are grouped and ordered by user, payment type and state.
const char *const kInfoKKM = R"(select U.NAME_USER, P.NAME_PAY,
  trim(iif(C.STATE_CHECK = 3, 'Оплачено', 'Возврат')) as STATE_CHECK,
  sum(C.SUM_CHECK) as FULL_SUMM, sum(C.SUM_DISCOUNT_CHECK) as DISCOUNT_SUMM, count(*) as COUNT_CHECKS,
  sum(C.POSITIONS_IN_CHECK) / count(*) as AVG_IN_CHECK, avg(C.SUM_CHECK) as AVG_CHECK
from TBL_CHECK C
  left join TBL_USERS U on U.ID = C.USER_ID
  left join TBL_TYPES_PAY P on P.ID = C.TYPE_PAY
where C.DT_CHECK >= current_date and C.DT_CHECK < dateadd(1 day to current_date)
  and coalesce(P.USE_KKM, 0) = 1 and C.STATE_CHECK in (3, 4) and C.NUM_KKM = :NUM_KKM
group by 1, 2, 3
order by 1, 2, 3)";

}

namespace {

QString money(double value) { return QString::asprintf("%.2f", value).replace(u'.', QLocale().decimalPoint()); }

}

QList<InfoLine> infoBlockLines(const QList<InfoGroup> &groups)
{
    QList<InfoLine> lines;
    double discounts = 0;
    for (const InfoGroup &group : groups) {
        lines.append({group.user});
        lines.append({QStringLiteral("  ") + group.payType});
        lines.append({QStringLiteral("      ") + group.state});
        lines.append({QStringLiteral("Оплата - ") + money(group.fullSum)});
        // A group with no discount prints no discount line, but every group still adds to the
        // total discount.
        if (group.discountSum > 0)
            lines.append({QStringLiteral("Скидка - ") + money(group.discountSum)});
        discounts += group.discountSum;
    }
    if (discounts > 0)
        lines.append({QStringLiteral("Общая скидка - ") + money(discounts)});
    return lines;
}
