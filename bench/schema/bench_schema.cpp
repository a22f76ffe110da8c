// Times the full recount and the stock snapshot's rebuild (empty, then after a change of
// one line in a hundred; the recount's safety net, for information) on a large
// database, each next to a plain count over the same join (what the engine cannot go
// below). The snapshot follows the writes: its refresh after a document is the cost of
// the snapshot's triggers, timed as the document's writes with them against the same
// writes without them (median of three). With --parts it then takes the snapshot's
// indexes and trigger away one at a time and times the empty fill after each, so the
// cost of each part shows as the fall of the ratio.
#include "bench/support/BenchStock.h"
#include "data/db/UData.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/support/schema/SchemaDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kTradeNames = 20000;
constexpr int kStockLines = 100000;
constexpr int kReceiptLines = 300000;
constexpr int kLinesPerReceipt = 5;

void run(fb::Attachment &db, const QString &sql)
{
    fb::Transaction tr(db);
    fb::Statement statement(db, tr, sql, fb::Statement::Parameters::None);
    statement.execute();
    while (statement.hasRows() && statement.next()) {}
    tr.commit();
}

double seconds(fb::Attachment &db, const QString &sql)
{
    QElapsedTimer timer;
    timer.start();
    run(db, sql);
    return double(timer.nsecsElapsed()) / 1e9;
}

void fill(fb::Attachment &db)
{
    benchdata::fillStock(db, kStockLines, kTradeNames);
    // Receipt lines go in with the line triggers off; the recount below sets the balances.
    for (const char *trigger : {"TBL_CHECK_LINES_SET_FASOVKA", "TCL_DISCOUNT_PRICE_SET", "TCL_RESERVED_TOVAR"})
        run(db, QStringLiteral("alter trigger %1 inactive").arg(QLatin1String(trigger)));
    run(db, QStringLiteral("execute block as declare i integer = 0; declare c integer; begin\n"
                           "  while (i < %1) do begin\n"
                           "    c = gen_id(GEN_TBL_CHECK_ID, 1);\n"
                           "    insert into TBL_CHECK (ID, STATE_CHECK, DT_CHECK) values (:c, iif(mod(:i, 50) = 0, 2, 3), current_timestamp);\n"
                           "    insert into TBL_CHECK_LINES (CHECK_ID, PRIHOD_DOC_TOVAR, PRICE_SALE, QNT_SALE, PRICE_WITH_DISCOUNT)\n"
                           "      select :c, mod(:i * 7 + n, %2) + 1, 12, 1, 12 from (select 0 n from RDB$DATABASE union all select 1 from RDB$DATABASE"
                           "        union all select 2 from RDB$DATABASE union all select 3 from RDB$DATABASE union all select 4 from RDB$DATABASE);\n"
                           "    i = i + 1; end end")
                .arg(kReceiptLines / kLinesPerReceipt)
                .arg(kStockLines));
    for (const char *trigger : {"TBL_CHECK_LINES_SET_FASOVKA", "TCL_DISCOUNT_PRICE_SET", "TCL_RESERVED_TOVAR"})
        run(db, QStringLiteral("alter trigger %1 active").arg(QLatin1String(trigger)));
}

void report(const char *what, double work, double floor)
{
    std::printf("%-22s %8.3f s   floor %8.3f s   ratio %6.2f\n", what, work, floor, floor > 0 ? work / floor : 0.0);
}

const char *const kSnapshotTriggers[] = {"TBL_PRIHOD_DOC_LINES_AIUD1", "TBL_TRADE_NAME_AIUD1", "TBL_FABR_NAME_AIUD1"};

void setSnapshotTriggers(fb::Attachment &db, bool active)
{
    for (const char *trigger : kSnapshotTriggers)
        run(db, QStringLiteral("alter trigger %1 %2").arg(QLatin1String(trigger), active ? QStringLiteral("active") : QStringLiteral("inactive")));
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A document's writes, then what puts the stock back (not timed).
struct Document
{
    const char *what;
    QString writes;
    QString undo;
};

// The document's writes with the snapshot's triggers and without them, taking turns.
void reportDocument(fb::Attachment &db, const Document &document)
{
    std::vector<double> with;
    std::vector<double> without;
    for (int i = 0; i < 3; ++i) {
        for (const bool active : {false, true}) {
            setSnapshotTriggers(db, active);
            (active ? with : without).push_back(seconds(db, document.writes));
            run(db, document.undo);
        }
    }
    setSnapshotTriggers(db, true);
    report(document.what, median(with), median(without));
}

void reconnect(dbtest::TestDatabase &database)
{
    database.attachment().disconnect();
    database.attachment().connect(database.options());
}

// Empties the shared snapshot and reads it once, so the fill timed next does not meet
// the deleted rows' versions.
void emptySnapshot(fb::Attachment &db)
{
    run(db, QStringLiteral("delete from TBL_ASSORTIMENT"));
    run(db, QStringLiteral("select count(*) from TBL_ASSORTIMENT"));
}

// The median ratio of five empty fills to the floor, each on a fresh attachment and an
// emptied snapshot.
double emptyFillRatio(dbtest::TestDatabase &database, const QString &fillSql, const QString &floorSql)
{
    std::vector<double> ratios;
    for (int i = 0; i < 5; ++i) {
        reconnect(database);
        emptySnapshot(database.attachment());
        const double floor = seconds(database.attachment(), floorSql);
        ratios.push_back(seconds(database.attachment(), fillSql) / floor);
    }
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() / 2];
}

void reportParts(dbtest::TestDatabase &database, const QString &fillSql, const QString &floorSql)
{
    const struct
    {
        const char *part;
        const char *drop;
    } parts[] = {
        {"TBL_ASSORTIMENT_IDX7", "drop index TBL_ASSORTIMENT_IDX7"},
        {"TBL_ASSORTIMENT_IDX6", "drop index TBL_ASSORTIMENT_IDX6"},
        {"TBL_ASSORTIMENT_IDX5", "drop index TBL_ASSORTIMENT_IDX5"},
        {"TBL_ASSORTIMENT_IDX3", "drop index TBL_ASSORTIMENT_IDX3"},
        {"TBL_ASSORTIMENT_IDX2", "drop index TBL_ASSORTIMENT_IDX2"},
        {"TBL_ASSORTIMENT_IDX1", "drop index TBL_ASSORTIMENT_IDX1"},
        {"PK_TBL_ASSORTIMENT", "alter table TBL_ASSORTIMENT drop constraint PK_TBL_ASSORTIMENT"},
        {"TBL_ASSORTIMENT_BI", "drop trigger TBL_ASSORTIMENT_BI"},
    };
    std::printf("empty fill by part (median of five, ratio to the floor)\n");
    double ratio = emptyFillRatio(database, fillSql, floorSql);
    std::printf("%-22s ratio %6.2f\n", "all parts", ratio);
    for (const auto &part : parts) {
        reconnect(database);
        run(database.attachment(), QString::fromLatin1(part.drop));
        const double without = emptyFillRatio(database, fillSql, floorSql);
        std::printf("%-22s ratio %6.2f   without it %6.2f\n", part.part, ratio - without, without);
        ratio = without;
    }
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    dbtest::TestDatabase database = schematest::templateCopy(QStringLiteral("bench.fdb"));
    fb::Attachment &db = database.attachment();
    db.disconnect();
    schematest::setAsyncWrites(database.path());
    db.connect(database.options());

    std::printf("filling %d trade names, %d stock lines, %d receipt lines...\n", kTradeNames, kStockLines, kReceiptLines);
    fill(db);

    const QString recalc = QStringLiteral("select count(*) from RECALC_BALANCE");
    const QString recalcFloor = QStringLiteral("select count(*) from TBL_PRIHOD_DOC_LINES P join TBL_CHECK_LINES L on L.PRIHOD_DOC_TOVAR = P.ID"
                                               " join TBL_CHECK C on C.ID = L.CHECK_ID");
    const QString fillFloor = QStringLiteral("select count(*) from TBL_PRIHOD_DOC_LINES L left join TBL_TRADE_NAME T on T.SERVER_ID = L.TRADE_NAME_ID"
                                             " left join TBL_FABR_NAME F on F.SERVER_ID = L.FABR_NAME_ID");
    seconds(db, recalc); // sets the balances after the load; the recount below finds them standing
    report("RECALC_BALANCE", seconds(db, recalc), seconds(db, recalcFloor));
    const QString fillSql = QString::fromUtf8(sharedsql::kFillAssortiment);
    // The triggers filled the snapshot with the lines; the rebuild is timed from empty.
    emptySnapshot(db);
    report("SQLFillAssortiment", seconds(db, fillSql), seconds(db, fillFloor));
    // The rebuild after a change of some lines made with the triggers off, the snapshot
    // already filled: what the recount's safety net costs when it finds work.
    setSnapshotTriggers(db, false);
    run(db, QStringLiteral("update TBL_PRIHOD_DOC_LINES set PRICE_ROZN = PRICE_ROZN + 1 where mod(ID, 100) = 0"));
    setSnapshotTriggers(db, true);
    report("rebuild after 1/100", seconds(db, fillSql), seconds(db, fillFloor));
    std::printf("(information: the recount's rebuild; the snapshot refresh is the triggers' part below)\n");
    // The snapshot refresh after a document: its writes with the triggers over the same
    // writes without them ("floor"; goal ratio <= 2.5). A rename of names is no document:
    // each name is copied into the rows of its lines, shown for information.
    const Document documents[] = {
        {"refresh: new prices", QStringLiteral("update TBL_PRIHOD_DOC_LINES set PRICE_ROZN = PRICE_ROZN + 1 where mod(ID, 100) = 0"),
         QStringLiteral("update TBL_PRIHOD_DOC_LINES set PRICE_ROZN = PRICE_ROZN - 1 where mod(ID, 100) = 0")},
        {"refresh: invoice",
         QStringLiteral("execute block as declare i integer = 1; begin\n"
                        "  while (i <= 1000) do begin\n"
                        "    insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, FABR_NAME_ID, QNT, PRICE_DISTR, PRICE_ROZN, EAN13)\n"
                        "      values (900000 + :i, 1, mod(:i * 13, %1) + 1, mod(:i, %2) + 1, 10, 5, 7, '2900000' || (100000 + :i));\n"
                        "    i = i + 1; end end")
             .arg(kTradeNames)
             .arg(kTradeNames / 10),
         QStringLiteral("delete from TBL_PRIHOD_DOC_LINES where ID > 900000")},
        {"refresh: receipts",
         QStringLiteral("execute block as declare i integer = 0; declare c integer; begin\n"
                        "  while (i < 200) do begin\n"
                        "    c = gen_id(GEN_TBL_CHECK_ID, 1);\n"
                        "    insert into TBL_CHECK (ID, STATE_CHECK) values (:c, 1);\n"
                        "    insert into TBL_CHECK_LINES (CHECK_ID, PRIHOD_DOC_TOVAR, PRICE_SALE, QNT_SALE)\n"
                        "      values (:c, mod(:i * 37, %1) + 1, 12, 1);\n"
                        "    update TBL_CHECK set STATE_CHECK = 3, DT_CHECK = current_timestamp where ID = :c;\n"
                        "    i = i + 1; end\n"
                        "  rdb$set_context('USER_SESSION', 'BENCH_FIRST_RECEIPT', gen_id(GEN_TBL_CHECK_ID, 0) - 199);\n"
                        "end")
             .arg(kStockLines),
         QStringLiteral("delete from TBL_CHECK where ID >= cast(rdb$get_context('USER_SESSION', 'BENCH_FIRST_RECEIPT') as integer)")},
        {"names renamed (info)", QStringLiteral("update TBL_TRADE_NAME set TRADE_NAME = TRADE_NAME || '+' where mod(SERVER_ID, 100) = 0"),
         QStringLiteral("update TBL_TRADE_NAME set TRADE_NAME = left(TRADE_NAME, char_length(TRADE_NAME) - 1) where mod(SERVER_ID, 100) = 0")},
    };
    for (const Document &document : documents)
        reportDocument(db, document);
    if (argc > 1 && std::strcmp(argv[1], "--parts") == 0)
        reportParts(database, fillSql, fillFloor);
    return 0;
}
