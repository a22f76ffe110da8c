// Times a stock-count start from stock over 100,000 stock lines (checks, new
// number, fill, header, running count, commit) next to the bare INSERT ... SELECT
// of the same rows; the ratio is the start's own overhead.
#include "data/inventory/InventorySql.h"
#include "data/inventory/StockCountStart.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/support/schema/SchemaDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

constexpr int kStockLines = 100000;

void run(fb::Attachment &db, fb::Transaction &tr, const QString &sql)
{
    fb::Statement statement(db, tr, sql, fb::Statement::Parameters::None);
    statement.execute();
    // Drains any result rows so a SELECT, like the generator reset in clear, runs to completion
    // before the commit.
    while (statement.hasRows() && statement.next()) {}
    tr.commitRetaining();
}

void fill(fb::Attachment &db, fb::Transaction &tr)
{
    run(db, tr, QStringLiteral("insert into TBL_PRIHOD_DOC (ID, NUM_DOC) values (1, '1')"));
    // One document holds all 100000 lines, with QNT cycling through 1..5 and a TRADE_NAME_ID per
    // line.
    run(db, tr,
        QStringLiteral("execute block as declare i integer = 1; begin\n"
                       "  while (i <= %1) do begin\n"
                       "    insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, FABR_NAME_ID, QNT, PRICE_DISTR, PRICE_ROZN)"
                       " values (:i, 1, :i, 1, 1 + mod(:i, 5), 10, 12);\n"
                       "    i = i + 1; end end")
            .arg(kStockLines));
}

void clear(fb::Attachment &db, fb::Transaction &tr)
{
    run(db, tr, QStringLiteral("delete from TBL_INVENTARIZATION"));
    run(db, tr, QStringLiteral("delete from TBL_INVENTARIZATION_LIST"));
    // Adding minus the current value brings the generator back to zero, e.g. 5 + (-5) = 0, so the
    // timed start numbers its sheet from the same point as a fresh database.
    run(db, tr, QStringLiteral("select gen_id(CUR_INVENTARIZATION, -gen_id(CUR_INVENTARIZATION, 0)) from RDB$DATABASE"));
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    dbtest::TestDatabase db = schematest::templateCopy();
    fb::Transaction tr(db.attachment());
    tr.start();
    fill(db.attachment(), tr);

    QElapsedTimer timer;
    timer.start();
    // The bare baseline is the same INSERT ... SELECT that the start uses, timed alone; clear then
    // empties its output so the start begins from empty tables.
    run(db.attachment(), tr, inventorysql::fillFromBase());
    const qint64 bare = timer.elapsed();
    clear(db.attachment(), tr);

    InventoryOptions options;
    options.source = SheetSource::FromBase;
    timer.restart();
    // Runs the full start in the same open transaction; only a Started result makes the exit code
    // 0.
    const StockCountStartResult result = startStockCount(db.attachment(), tr, 0, options, false, {});
    const qint64 start = timer.elapsed();
    std::printf("stock-count start from %d stock lines: %lld ms (result %d); bare insert ... select: %lld ms; ratio %.2f\n", kStockLines,
                static_cast<long long>(start), int(result), static_cast<long long>(bare), bare > 0 ? double(start) / double(bare) : 0.0);
    return result == StockCountStartResult::Started ? 0 : 1;
}
