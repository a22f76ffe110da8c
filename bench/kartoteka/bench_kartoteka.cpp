// Times the card file over 100,000 stock lines of 20,000 names: the screen's
// refresh with a word filter ("В наличии" ticked), next to the bare grouped
// statement without conditions run through the access layer.
#include "data/kartoteka/KartotekaSql.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/support/schema/SchemaDatabase.h"
#include "workplace/kartoteka/UFormProductMovement.h"
#include "workplace/kartoteka/UFormTovars.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include <cstdio>

namespace {

// Each name gets 100,000 / 20,000 = 5 stock lines. Five rounds show the first refresh next to
// repeated ones.
constexpr int kStockLines = 100000;
constexpr int kNames = 20000;
constexpr int kRounds = 5;

// commitRetaining keeps the same transaction usable, so fill can run its four statements through
// one transaction.
void run(fb::Attachment &db, fb::Transaction &tr, const QString &sql)
{
    fb::Statement statement(db, tr, sql, fb::Statement::Parameters::None);
    statement.execute();
    tr.commitRetaining();
}

void fill(fb::Attachment &db, fb::Transaction &tr)
{
    // Every seventh name ends in " таб". 20,000 / 7 gives 2,857 names that match the word the
    // rounds filter by.
    run(db, tr,
        QStringLiteral("execute block as declare i integer = 1; begin\n"
                       "  while (i <= %1) do begin\n"
                       "    insert into TBL_TRADE_NAME (SERVER_ID, TRADE_NAME) values (:i, 'Препарат ' || :i || iif(mod(:i, 7) = 0, ' таб', ''));\n"
                       "    i = i + 1; end end")
            .arg(kNames));
    run(db, tr, QStringLiteral("insert into TBL_FABR_NAME (SERVER_ID, FABR_NAME) values (1, 'Завод')"));
    run(db, tr, QStringLiteral("insert into TBL_PRIHOD_DOC (ID, NUM_DOC, DATA_DOC) values (1, '1', '2026-01-10')"));
    // Line i goes to name mod(i, 20000) + 1 with quantity mod(i, 3). A third of the lines have
    // quantity 0, which gives the in-stock condition something to exclude.
    run(db, tr,
        QStringLiteral("execute block as declare i integer = 1; begin\n"
                       "  while (i <= %1) do begin\n"
                       "    insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, FABR_NAME_ID, QNT, PRICE_DISTR, PRICE_ROZN)\n"
                       "      values (:i, 1, mod(:i, %2) + 1, 1, mod(:i, 3), 10, 100 + mod(:i, 300));\n"
                       "    i = i + 1; end end")
            .arg(kStockLines)
            .arg(kNames));
}

// Prepare, execute and fetch all fall inside the timer. Every field of every row is read, so
// fetching costs the same as on the screen.
double bare(fb::Attachment &db, fb::Transaction &tr, int &rows)
{
    QElapsedTimer timer;
    timer.start();
    fb::Statement statement(db, tr, kartotekasql::kartoteka(false, false), fb::Statement::Parameters::None);
    statement.execute();
    rows = 0;
    while (statement.next()) {
        for (int i = 0; i < statement.fieldCount(); ++i)
            statement.value(i);
        ++rows;
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    dbtest::TestDatabase db = schematest::templateCopy();
    // The transaction is started explicitly, fill commits its steps with retaining, and this final
    // commit makes the rows visible to the form's own reads.
    fb::Transaction tr(db.attachment());
    tr.start();
    fill(db.attachment(), tr);
    tr.commit();

    // The form is built and shown once. Each round then times only setting the filter word and the
    // refresh.
    TfrmProductMovement movement;
    TfrmTovars form(db.attachment(), &movement);
    form.FormShow();
    for (int round = 1; round <= kRounds; ++round) {
        // A fresh transaction each round, so each bare run starts a new statement rather than
        // reusing an open one.
        fb::Transaction bareTr(db.attachment());
        bareTr.start();
        int bareRows = 0;
        const double bareMs = bare(db.attachment(), bareTr, bareRows);
        bareTr.commit();

        QElapsedTimer timer;
        timer.start();
        form.edtFindKartoteka->setText(QStringLiteral("таб"));
        form.refreshKartoteka();
        const double screenMs = double(timer.nsecsElapsed()) / 1e6;
        std::printf("round %d: bare grouped %d rows %.1f ms; card file \"таб\" in stock %d rows %.1f ms\n", round, bareRows, bareMs, form.kartoteka.rowCount(),
                    screenMs);
        // Cleared, so every round starts from an empty filter and sets "таб" again.
        form.edtFindKartoteka->clear();
    }
    form.FormHide();
    return 0;
}
