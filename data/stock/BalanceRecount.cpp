/*
 * Runs the balance recount statement to its end, counting rows and reporting progress on every
 * 30th position, then closes it and reports (0, 0).
 */
#include "data/stock/BalanceRecount.h"
#include "platform/db/Statement.h"

int stock::runBalanceRecount(fb::Statement &recalc, const std::function<void(int, int)> &progress)
{
    int rows = 0;
    recalc.execute();
    while (recalc.next()) {
        ++rows;
        const int position = recalc.value(QStringLiteral("CUR_POSITION")).toInt();
        // The count is read only for reported positions, such as 0, 30 and 60.
        if (position % 30 == 0 && progress)
            progress(position, recalc.value(QStringLiteral("COUNT_POSITION")).toInt());
    }
    recalc.close();
    if (progress)
        progress(0, 0);
    return rows;
}
