// Times a typed search on the stock screen (text set, search run, list shown)
// over a snapshot of 100,000 stock lines, next to the same statement run bare
// through the access layer; the ratio is the screen's own overhead.
#include "data/db/UData.h"
#include "data/stock/StockListSql.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/support/schema/SchemaDatabase.h"
#include "workplace/stock/UFormAssortiment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include <cstdio>

namespace {

// The count of trade names and of stock lines that fill writes; stock line i points to trade name
// i.
constexpr int kStockLines = 100000;
// Each search's bare and screen times are averaged over this many rounds.
constexpr int kRounds = 5;

// Runs a statement without parameters and drains any rows it returns. Commit retaining keeps tr
// open, so the next statements and the later reads use the same transaction.
void run(fb::Attachment &db, fb::Transaction &tr, const QString &sql)
{
    fb::Statement statement(db, tr, sql, fb::Statement::Parameters::None);
    statement.execute();
    while (statement.hasRows() && statement.next()) {}
    tr.commitRetaining();
}

// Every seventh name ends in ' таб', so "таб" matches 14,285 of 100,000 names. Retail prices run
// 100 + i mod 300, from 100 to 399. Names and lines are written before the snapshot fill because
// the fill reads them joined.
void fill(fb::Attachment &db, fb::Transaction &tr)
{
    run(db, tr,
        QStringLiteral("execute block as declare i integer = 1; begin\n"
                       "  while (i <= %1) do begin\n"
                       "    insert into TBL_TRADE_NAME (SERVER_ID, TRADE_NAME) values (:i, 'Препарат ' || :i || iif(mod(:i, 7) = 0, ' таб', ''));\n"
                       "    i = i + 1; end end")
            .arg(kStockLines));
    // The one incoming document that every stock line belongs to.
    run(db, tr, QStringLiteral("insert into TBL_PRIHOD_DOC (ID, NUM_DOC) values (1, '1')"));
    run(db, tr,
        QStringLiteral("execute block as declare i integer = 1; begin\n"
                       "  while (i <= %1) do begin\n"
                       "    insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, QNT, PRICE_DISTR, PRICE_ROZN)\n"
                       "      values (:i, 1, :i, 10, 10, 100 + mod(:i, 300));\n"
                       "    i = i + 1; end end")
            .arg(kStockLines));
    // The snapshot is empty here, so the fill takes its single-insert branch.
    run(db, tr, QString::fromUtf8(sharedsql::kFillAssortiment));
}

// Opens the search statement for the parsed text and reads every field of every row, so fetching
// is part of the time. rows holds the count of this round only.
double bare(fb::Attachment &db, fb::Transaction &tr, const QString &text, int &rows)
{
    QElapsedTimer timer;
    timer.start();
    fb::Statement statement(db, tr);
    stocklistsql::open(statement, StockSearch::parse(text));
    rows = 0;
    while (statement.next()) {
        for (int i = 0; i < statement.fieldCount(); ++i)
            statement.value(i);
        ++rows;
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

// Calls the timer's handler directly instead of waiting for the timer. processEvents then lets the
// list show its result before the clock stops.
double onScreen(TfrmAssortiment &form, const QString &text)
{
    QElapsedTimer timer;
    timer.start();
    form.edtFindByName->setText(text);
    form.TimerFindTimer();
    QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform lets the form show and paint without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    dbtest::TestDatabase db = schematest::templateCopy();
    fb::Transaction tr(db.attachment());
    tr.start();
    fill(db.attachment(), tr);

    TfrmAssortiment form(db.attachment());
    form.resize(1000, 600);
    form.show();

    std::printf("%-16s %8s %12s %12s %7s\n", "search", "rows", "bare ms", "screen ms", "ratio");
    // The empty text prints as "(all)" in the table.
    for (const char *text : {"таб", "препарат 12", "150", "2000000012343", ""}) {
        double bareMs = 0, screenMs = 0;
        int rows = 0;
        for (int i = 0; i < kRounds; ++i) {
            bareMs += bare(db.attachment(), tr, QString::fromUtf8(text), rows);
            screenMs += onScreen(form, QString::fromUtf8(text));
        }
        bareMs /= kRounds;
        screenMs /= kRounds;
        // The ratio is printed as 0 when the bare time is 0, so it never divides by zero.
        std::printf("%-16s %8d %12.1f %12.1f %7.2f\n", *text ? text : "(all)", rows, bareMs, screenMs, bareMs > 0 ? screenMs / bareMs : 0.0);
    }
    return 0;
}
