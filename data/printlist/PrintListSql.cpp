/*
 * Supplies the SQL text that reads and empties the label print queue.
 */
#include "data/printlist/PrintListSql.h"

namespace printlistsql {

// The barcode id is added to a 12-digit base rather than concatenated, which pads it with zeros:
// id 5 gives 200000000005 and id -5 gives 210000000005 before CHECK_EAN13 runs. The left joins
// keep a queue row whose stock line is gone, with that row's columns then null.
QString list()
{
    // The internal barcode: "20" + the id, or "21" + the absolute id of a
    // negative one, with the EAN-13 check digit.
    return QStringLiteral("select NP.ID, NP.PRIHOD_TOVAR_ID, TN.TRADE_NAME, FN.FABR_NAME, PL.PRICE_ROZN,\n"
                          "  PL.EAN13 as EAN_EXTERNAL,\n"
                          "  (select E.RESULT from CHECK_EAN13(cast(iif(PL.ID > 0, 200000000000 + PL.ID,\n"
                          "      210000000000 - PL.ID) as varchar(50))) E) as EAN_INTERNAL,\n"
                          "  1 as QNT_TO_PRINT, PD.DISTRIB_NAME, PD.DISTRIB_NUM_DOC as DISTRIB_DOC,\n"
                          "  PD.DISTRIB_DATA_DOC as DISTRIB_DATA, 1 as QNT, PL.SERIES_TOVAR, PL.GDATE\n"
                          "from TBL_NAMES_TO_PRINT NP\n"
                          "  left join TBL_PRIHOD_DOC_LINES PL on PL.ID = NP.PRIHOD_TOVAR_ID\n"
                          "  left join TBL_PRIHOD_DOC PD on PD.ID = PL.PRIHOD_DOC_ID\n"
                          "  left join TBL_TRADE_NAME TN on TN.SERVER_ID = PL.TRADE_NAME_ID\n"
                          "  left join TBL_FABR_NAME FN on FN.SERVER_ID = PL.FABR_NAME_ID");
}

QString clear() { return QStringLiteral("delete from TBL_NAMES_TO_PRINT"); }

} // namespace printlistsql
