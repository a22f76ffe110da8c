/*
 * Builds the SQL that stores an invoice: kAddNaklad writes the document row, and storeLines joins
 * copies of one line's execute-block declarations and statements into a single block for several
 * lines. Each copy gets its own name prefix through withPrefix. lineParam produces the same
 * prefixed names, so the parameters a caller binds match the block's declarations slot by slot. A
 * single line keeps the bare names.
 */
#include "data/invoice/InvoiceSql.h"

#include <QStringList>

namespace invoicesql {

// Matching on ID makes a second import of the same document rewrite its row instead of adding
// another; every value is a named parameter the caller binds.
const char *const kAddNaklad = "update or insert into TBL_PRIHOD_DOC (ID, NUM_DOC, DATA_DOC, DISTRIB_NAME, DISTRIB_NUM_DOC,\n"
                               "    DISTRIB_DATA_DOC, SUM_ROZN, DT_SAVED, DT_CREATED, SUM_DISTRIB, SUM_NDS, DISTRIB_INN)\n"
                               "  values (:ID, :NUM_DOC, :DATA_DOC, :DISTRIB_NAME, :DISTRIB_NUM_DOC,\n"
                               "    :DISTRIB_DATA_DOC, :SUM_ROZN, :DT_SAVED, :DT_CREATED, :SUM_DISTRIB, :SUM_NDS, :DISTRIB_INN)\n"
                               "  matching (ID)";

namespace {

// One line's declarations and statements; "$" stands for the prefix of its names.
const char *const kLineDeclarations = "    $TRADE_MODE smallint = :$TRADE_MODE,\n"
                                      "    $TRADE_SERVER_ID type of column TBL_TRADE_NAME.SERVER_ID = :$TRADE_SERVER_ID,\n"
                                      "    $TRADE_NAME type of column TBL_TRADE_NAME.TRADE_NAME = :$TRADE_NAME,\n"
                                      "    $FABR_MODE smallint = :$FABR_MODE,\n"
                                      "    $FABR_SERVER_ID type of column TBL_FABR_NAME.SERVER_ID = :$FABR_SERVER_ID,\n"
                                      "    $FABR_NAME type of column TBL_FABR_NAME.FABR_NAME = :$FABR_NAME,\n"
                                      "    $ID type of column TBL_PRIHOD_DOC_LINES.ID = :$ID,\n"
                                      "    $PRIHOD_DOC_ID type of column TBL_PRIHOD_DOC_LINES.PRIHOD_DOC_ID = :$PRIHOD_DOC_ID,\n"
                                      "    $TRADE_NAME_ID type of column TBL_PRIHOD_DOC_LINES.TRADE_NAME_ID = :$TRADE_NAME_ID,\n"
                                      "    $FABR_NAME_ID type of column TBL_PRIHOD_DOC_LINES.FABR_NAME_ID = :$FABR_NAME_ID,\n"
                                      "    $QNT numeric(15,4) = :$QNT,\n"
                                      "    $SERIES_TOVAR type of column TBL_PRIHOD_DOC_LINES.SERIES_TOVAR = :$SERIES_TOVAR,\n"
                                      "    $GDATE type of column TBL_PRIHOD_DOC_LINES.GDATE = :$GDATE,\n"
                                      "    $PRICE_DISTR type of column TBL_PRIHOD_DOC_LINES.PRICE_DISTR = :$PRICE_DISTR,\n"
                                      "    $PRICE_ROZN type of column TBL_PRIHOD_DOC_LINES.PRICE_ROZN = :$PRICE_ROZN,\n"
                                      "    $SERTIF type of column TBL_PRIHOD_DOC_LINES.SERTIF = :$SERTIF,\n"
                                      "    $SERTDATE type of column TBL_PRIHOD_DOC_LINES.SERTDATE = :$SERTDATE,\n"
                                      "    $SERTORG type of column TBL_PRIHOD_DOC_LINES.SERTORG = :$SERTORG,\n"
                                      "    $EAN13 type of column TBL_PRIHOD_DOC_LINES.EAN13 = :$EAN13,\n"
                                      "    $GNVLS type of column TBL_PRIHOD_DOC_LINES.GNVLS = :$GNVLS,\n"
                                      "    $FASOVKA type of column TBL_PRIHOD_DOC_LINES.FASOVKA = :$FASOVKA,\n"
                                      "    $NDS type of column TBL_PRIHOD_DOC_LINES.NDS = :$NDS,\n"
                                      "    $NUMGTD type of column TBL_PRIHOD_DOC_LINES.NUMGTD = :$NUMGTD";

// The balance update has to run before the line's upsert: it reads the stored QNT, and once the
// upsert has written the new QNT the "is distinct from" test no longer holds. For example, a
// stored QNT of 10 with QNT_BALANCE 4 and a new QNT of 12 gives a balance of 4 + 12 - 10 = 6. A
// new ID matches no row there, and an unchanged QNT leaves the balance alone. Names are lower case
// here and upper case in the declarations; unquoted SQL identifiers match regardless of case.
const char *const kLineStatements = "  if ($trade_mode = 1) then\n"
                                    "    update or insert into TBL_TRADE_NAME (SERVER_ID, TRADE_NAME) values (:$trade_server_id, :$trade_name)\n"
                                    "      matching (SERVER_ID);\n"
                                    "  else if ($trade_mode = 2 and not exists (select 1 from TBL_TRADE_NAME where SERVER_ID = :$trade_server_id)) then\n"
                                    "    insert into TBL_TRADE_NAME (SERVER_ID) values (:$trade_server_id);\n"
                                    "  if ($fabr_mode = 1) then\n"
                                    "    update or insert into TBL_FABR_NAME (SERVER_ID, FABR_NAME, COUNTRY) values (:$fabr_server_id, :$fabr_name, null)\n"
                                    "      matching (SERVER_ID);\n"
                                    "  else if ($fabr_mode = 2 and not exists (select 1 from TBL_FABR_NAME where SERVER_ID = :$fabr_server_id)) then\n"
                                    "    insert into TBL_FABR_NAME (SERVER_ID) values (:$fabr_server_id);\n"
                                    "  update TBL_PRIHOD_DOC_LINES\n"
                                    "     set QNT_BALANCE = coalesce(QNT_BALANCE, 0) + :$qnt - coalesce(QNT, 0)\n"
                                    "   where ID = :$id and QNT is distinct from :$qnt;\n"
                                    "  update or insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, FABR_NAME_ID, QNT,\n"
                                    "      SERIES_TOVAR, GDATE, PRICE_DISTR, PRICE_ROZN, SERTIF, SERTDATE, SERTORG, EAN13, GNVLS, FASOVKA,\n"
                                    "      NDS, NUMGTD)\n"
                                    "    values (:$id, :$prihod_doc_id, :$trade_name_id, :$fabr_name_id, :$qnt,\n"
                                    "      :$series_tovar, :$gdate, :$price_distr, :$price_rozn, :$sertif, :$sertdate, :$sertorg, :$ean13, :$gnvls,\n"
                                    "      :$fasovka, :$nds, :$numgtd)\n"
                                    "    matching (ID);\n";

// Empty for a one-line block, so its parameters keep the bare names; otherwise "L<slot>_", so
// count 4, slot 2 gives "L2_" and then "L2_QNT".
QString prefix(int count, int slot) { return count == 1 ? QString() : QStringLiteral("L%1_").arg(slot); }

// Replaces every "$", in the declared names and in the ":$" references alike, so each slot's copy
// refers only to its own parameters.
QString withPrefix(const char *text, const QString &prefix) { return QString::fromLatin1(text).replace(QLatin1Char('$'), prefix); }

}

// Declarations are joined with commas because they form one parameter list; statements already end
// in semicolons and are simply appended. Slots run from 0 to count-1, the order in which callers
// name their parameters through lineParam.
QString storeLines(int count)
{
    QStringList declarations;
    QString statements;
    for (int slot = 0; slot < count; ++slot) {
        declarations << withPrefix(kLineDeclarations, prefix(count, slot));
        statements += withPrefix(kLineStatements, prefix(count, slot));
    }
    // For count 2 this gives "execute block (", the L0_ then L1_ declarations, ")", "as", "begin",
    // the L0_ statements then the L1_ ones, and "end"; a count of 0 or less gives a block with
    // neither.
    return QStringLiteral("execute block (\n") + declarations.join(QStringLiteral(",\n")) + QStringLiteral(")\nas\nbegin\n") + statements
           + QStringLiteral("end");
}

// Must spell names exactly as withPrefix does over kLineDeclarations, or a bound parameter matches
// no declaration; kLineParams holds the upper-case spellings used there.
QString lineParam(int count, int slot, const char *name) { return prefix(count, slot) + QLatin1String(name); }

}
