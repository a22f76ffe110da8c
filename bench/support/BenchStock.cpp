/*
 * Fills a database with stock for benchmarks: trade names with a maker for every tenth name, then
 * one incoming document and its lines, which point into those names and makers. Each statement
 * commits in its own transaction before the next starts, so later statements see the rows of
 * earlier ones.
 */
#include "bench/support/BenchStock.h"

#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QString>

namespace benchdata {
namespace {

// The statements given here return no rows, so nothing is fetched.
void run(fb::Attachment &db, const QString &sql)
{
    fb::Transaction tr(db);
    fb::Statement statement(db, tr, sql, fb::Statement::Parameters::None);
    statement.execute();
    tr.commit();
}

} // namespace

void fillStock(fb::Attachment &db, int lines, int names)
{
    run(db, QStringLiteral("execute block as declare i integer = 1; begin\n"
                           "  while (i <= %1) do begin\n"
                           "    insert into TBL_TRADE_NAME (SERVER_ID, TRADE_NAME, MNN_NAME) values (:i, 'Препарат ' || :i, 'МНН ' || mod(:i, 700));\n"
                           "    if (mod(i, 10) = 0) then insert into TBL_FABR_NAME (SERVER_ID, FABR_NAME) values (:i / 10, 'Завод ' || :i);\n"
                           "    i = i + 1; end end")
                .arg(names));
    run(db, QStringLiteral("insert into TBL_PRIHOD_DOC (ID, NUM_DOC) values (1, '1')"));
    run(db, QStringLiteral("execute block as declare i integer = 1; begin\n"
                           "  while (i <= %1) do begin\n"
                           "    insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, FABR_NAME_ID, QNT, PRICE_DISTR, PRICE_ROZN,"
                           "        EAN13, FASOVKA)\n"
                           "      values (:i, 1, mod(:i, %2) + 1, mod(:i, %3) + 1, 100, 10, 12, '46000' || lpad(:i, 7, '0'), iif(mod(:i, 5) = 0, 10, null));\n"
                           "    i = i + 1; end end")
                .arg(lines)
                .arg(names)
                .arg(qMax(1, names / 10)));
}

} // namespace benchdata
