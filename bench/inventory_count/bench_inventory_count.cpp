// Times a scan on a stock-count sheet of 100,000 rows: the row found by its barcode and
// by its stock line, then one added to its counted quantity and committed, next to the
// bare update statement by ID.
#include "data/inventory/counting/SheetRows.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/support/schema/SchemaDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cstdio>

namespace {

constexpr int kRows = 100'000;
constexpr int kScans = 300;

void fillSheet(fb::Attachment &db)
{
    fb::Transaction tr(db);
    // Each row's barcode is 4600000000000 + i*10 padded to 13 digits, e.g. i = 3 gives
    // 4600000000030, and PRIHOD_DOC_TOVAR is i, so each sheet row has its own barcode and stock
    // line.
    fb::Statement fill(db, tr,
                       QStringLiteral("execute block as declare i integer = 1; begin"
                                      " while (i <= %1) do begin"
                                      "  insert into TBL_INVENTARIZATION (PRIHOD_DOC_TOVAR, CUR_BALANCE, REAL_BALANCE,"
                                      "   EAN13, PRICE_ROZN) values (:i, 2, 0, lpad(cast(4600000000000 + :i * 10 as varchar(13)), 13, '0'), 10);"
                                      "  i = i + 1; end end")
                           .arg(kRows),
                       fb::Statement::Parameters::None);
    fill.execute();
    tr.commit();
}

QList<std::pair<qint64, QString>> sampleRows(fb::Attachment &db)
{
    fb::Transaction tr(db);
    fb::Statement select(db, tr, QStringLiteral("select ID, EAN13 from TBL_INVENTARIZATION"));
    select.execute();
    QList<std::pair<qint64, QString>> all;
    while (select.next())
        all.append({select.value(0).toLongLong(), select.value(1).toString()});
    tr.commit();
    QList<std::pair<qint64, QString>> sample;
    // Draws kScans rows at random with repeats allowed, so a row can be scanned more than once and
    // its counted quantity grows each time.
    for (int i = 0; i < kScans; ++i)
        sample.append(all[QRandomGenerator::global()->bounded(int(all.size()))]);
    return sample;
}

// Total time divided by the kScans scans, converted to milliseconds.
void report(const char *what, qint64 ns) { std::printf("%-44s %8.3f ms per scan\n", what, double(ns) / kScans / 1e6); }

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    auto db = schematest::templateCopy();
    fillSheet(db.attachment());
    const auto sample = sampleRows(db.attachment());
    fb::Transaction tr(db.attachment());
    counting::SheetRows rows(db.attachment(), tr);

    QElapsedTimer timer;
    timer.start();
    for (const auto &[id, ean] : sample) {
        const auto found = rows.findByEan13(ean);
        // When the barcode search finds nothing, the sampled ID stands in, so every scan still
        // adds one.
        rows.addToRealBalance(found.value_or(id), 1);
    }
    report("scan by barcode: find + add one + commit", timer.nsecsElapsed());

    fb::Statement prihodOf(db.attachment(), tr, QStringLiteral("select PRIHOD_DOC_TOVAR from TBL_INVENTARIZATION where ID = :ID"));
    QList<int> lines;
    // Stock lines are looked up before the timer restarts, so the timed loop covers only the
    // search and the add.
    for (const auto &[id, ean] : sample) {
        prihodOf.setParam(QStringLiteral("ID"), id);
        lines.append(prihodOf.executeScalar().toInt());
    }
    timer.restart();
    for (int line : lines) {
        const auto found = rows.findByPrihod(line);
        rows.addToRealBalance(found.value_or(0), 1);
    }
    report("scan by internal barcode: find + add + commit", timer.nsecsElapsed());

    // The baseline uses SheetRows' own update statement, setting a fixed 3 by ID and committing
    // with retaining after each row to match one commit per scan.
    fb::Statement bare(db.attachment(), tr, counting::SheetRows::updateRealBalanceSql());
    timer.restart();
    for (const auto &[id, ean] : sample) {
        bare.setParam(QStringLiteral("REAL_BALANCE"), 3);
        bare.setParam(QStringLiteral("ID"), id);
        bare.execute();
        tr.commitRetaining();
    }
    report("bare update by ID + commit", timer.nsecsElapsed());
    tr.commit();
    return 0;
}
