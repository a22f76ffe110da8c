// Times the journal's incoming page filtered by a date range (dates set, list
// reopened, the current document's lines read, the grid painted) over 20,000
// documents with 300,000 stock lines, next to the same statement run bare.
#include "data/docs/DocsSql.h"
#include "platform/db/Dataset.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DataGrid.h"
#include "tests/support/schema/SchemaDatabase.h"
#include "workplace/docs/UFormDocs.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QTabWidget>

#include <cstdio>

namespace {

// 20000 documents with 15 lines each gives 300000 stock lines.
constexpr int kDocuments = 20000;
constexpr int kLinesPerDocument = 15;
constexpr int kRounds = 5;

void run(fb::Attachment &db, fb::Transaction &tr, const QString &sql)
{
    fb::Statement statement(db, tr, sql, fb::Statement::Parameters::None);
    statement.execute();
    tr.commitRetaining();
}

void fill(fb::Attachment &db, fb::Transaction &tr)
{
    // Document dates step back one day per ID and wrap every 730 days, so about 30 documents fall
    // into each day of the last two years.
    run(db, tr,
        QStringLiteral("execute block as declare i integer = 1; declare j integer; begin\n"
                       "  insert into TBL_TRADE_NAME (ID, SERVER_ID, TRADE_NAME) values (1, 1, 'Препарат');\n"
                       "  while (i <= %1) do begin\n"
                       "    insert into TBL_PRIHOD_DOC (ID, NUM_DOC, DATA_DOC, DISTRIB_NAME, SUM_ROZN)\n"
                       "      values (:i, :i, dateadd(-mod(:i, 730) day to current_date), 'Поставщик ' || mod(:i, 20), 100);\n"
                       "    j = 1;\n"
                       "    while (j <= %2) do begin\n"
                       "      insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, QNT, PRICE_DISTR, PRICE_ROZN, FASOVKA)\n"
                       "        values (:i * 100 + :j, :i, 1, 10, 10, 12, 1);\n"
                       "      j = j + 1; end\n"
                       "    i = i + 1; end end")
            .arg(kDocuments)
            .arg(kLinesPerDocument));
}

// Builds, filters and opens a fresh dataset each call, all inside the timer, and reports the row
// count through rows; returns milliseconds.
double bare(fb::Attachment &db, fb::Transaction &tr, const QDate &from, const QDate &to, int &rows)
{
    QElapsedTimer timer;
    timer.start();
    fb::Dataset docs(db, tr);
    docssql::setUpPrihodDocs(docs);
    docssql::applyPrihodFilter(docs, {from, to, docssql::kAllDistribs});
    docs.open();
    rows = docs.rowCount();
    return double(timer.nsecsElapsed()) / 1e6;
}

}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    dbtest::TestDatabase db = schematest::templateCopy();
    {
        // The fill runs in its own transaction and is committed before the form opens, so the
        // form's transactions see the data.
        fb::Transaction tr(db.attachment());
        fill(db.attachment(), tr);
        tr.commit();
    }
    TfrmDocs docs(db.attachment());
    docs.resize(1024, 700);
    docs.show();
    docs.FormShow();
    const QDate to = QDate::currentDate();
    const QDate from = to.addDays(-30);
    fb::Transaction tr(db.attachment());
    double bareMs = 0, screenMs = 0;
    int rows = 0;
    for (int round = 0; round < kRounds; ++round) {
        // rows is overwritten each round; the printed value comes from the last round.
        bareMs += bare(db.attachment(), tr, from, to, rows);
        QElapsedTimer timer;
        timer.start();
        docs.edtPrihodTo->setDate(to);
        // Round parity moves the start date by one day, so each round sets a value different from
        // the one before it.
        docs.edtPrihodFrom->setDate(from.addDays(round % 2)); // a change runs the filter
        docs.DBGridEhPrihodDocs->repaint();
        // Screen time covers setting both dates and a synchronous repaint of the document grid;
        // both totals are divided by kRounds for the average.
        screenMs += double(timer.nsecsElapsed()) / 1e6;
    }
    std::printf("incoming page, %d documents, %d lines, %d rows in range: bare %.1f ms, screen to painted rows %.1f ms\n", kDocuments,
                kDocuments * kLinesPerDocument, rows, bareMs / kRounds, screenMs / kRounds);
    return 0;
}
