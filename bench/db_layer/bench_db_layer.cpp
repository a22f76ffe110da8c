// Inserts and reads back 100,000 stock-ledger rows through platform/db, then does the
// same work with one EXECUTE BLOCK inside the engine, and prints rows per second for
// each and the layer's ratio. Usage: bench_db_layer [rows]
#include "platform/db/Attachment.h"
#include "platform/db/Decimal.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

const char *const tableSql =
    "create table %1 (ID integer not null primary key, TRADE_NAME_ID integer, QNT numeric(15,4),"
    " PRICE_ROZN numeric(15,2), SERIES_TOVAR varchar(40), GDATE date, EAN13 varchar(13))";

struct Timing
{
    double layer = 0;
    double engine = 0;
};

double rowsPerSecond(int rows, qint64 ns) { return ns > 0 ? rows * 1e9 / double(ns) : 0; }

void report(const char *what, int rows, const Timing &t)
{
    const double layer = rowsPerSecond(rows, qint64(t.layer));
    const double engine = rowsPerSecond(rows, qint64(t.engine));
    std::printf("%-7s layer %12.0f rows/s   EXECUTE BLOCK %12.0f rows/s   layer/engine %.2f\n", what, layer, engine,
                engine > 0 ? layer / engine : 0.0);
}

void execute(fb::Attachment &db, fb::Transaction &tr, const QString &sql)
{
    fb::Statement st(db, tr, sql, fb::Statement::Parameters::None);
    st.execute();
    tr.commitRetaining();
}

qint64 layerInsert(fb::Attachment &db, fb::Transaction &tr, int rows)
{
    fb::Statement insert(db, tr,
                         "insert into LEDGER (ID, TRADE_NAME_ID, QNT, PRICE_ROZN, SERIES_TOVAR, GDATE, EAN13)"
                         " values (:ID, :TRADE_NAME_ID, :QNT, :PRICE_ROZN, :SERIES_TOVAR, :GDATE, :EAN13)");
    const QDate date(2027, 1, 1);
    QElapsedTimer timer;
    timer.start();
    for (int i = 1; i <= rows; ++i) {
        insert.setParam("ID", i);
        insert.setParam("TRADE_NAME_ID", i % 5000);
        insert.setParam("QNT", QVariant::fromValue(fb::Decimal(i % 1000 * 10000 + 2500, 4)));
        insert.setParam("PRICE_ROZN", QVariant::fromValue(fb::Decimal(i % 100000 + 29, 2)));
        insert.setParam("SERIES_TOVAR", QStringLiteral("Серия %1").arg(i));
        insert.setParam("GDATE", date);
        insert.setParam("EAN13", QStringLiteral("4600000000000"));
        insert.execute();
    }
    tr.commitRetaining();
    return timer.nsecsElapsed();
}

qint64 layerRead(fb::Attachment &db, fb::Transaction &tr, int expected)
{
    fb::Statement select(db, tr, "select ID, TRADE_NAME_ID, QNT, PRICE_ROZN, SERIES_TOVAR, GDATE, EAN13 from LEDGER");
    QElapsedTimer timer;
    timer.start();
    select.execute();
    int rows = 0;
    qint64 check = 0;
    while (select.next()) {
        for (int c = 0; c < 7; ++c)
            check += select.value(c).isNull() ? 0 : 1;
        ++rows;
    }
    const qint64 ns = timer.nsecsElapsed();
    if (rows != expected || check != qint64(rows) * 7)
        std::fprintf(stderr, "read %d rows, expected %d\n", rows, expected);
    return ns;
}

qint64 engineInsert(fb::Attachment &db, fb::Transaction &tr, int rows)
{
    const QString sql = QStringLiteral(
        "execute block as declare I integer = 1; begin"
        " while (I <= %1) do begin"
        "  insert into LEDGER2 (ID, TRADE_NAME_ID, QNT, PRICE_ROZN, SERIES_TOVAR, GDATE, EAN13)"
        "  values (:I, mod(:I, 5000), mod(:I, 1000) + 0.25, mod(:I, 100000) + 0.29, 'Серия ' || :I, date '2027-01-01',"
        "  '4600000000000');"
        "  I = I + 1; end end").arg(rows);
    fb::Statement st(db, tr, sql);
    QElapsedTimer timer;
    timer.start();
    st.execute();
    tr.commitRetaining();
    return timer.nsecsElapsed();
}

qint64 engineRead(fb::Attachment &db, fb::Transaction &tr, int expected)
{
    fb::Statement st(db, tr,
                     "execute block returns (N integer) as"
                     " declare ID integer; declare T integer; declare Q numeric(15,4); declare P numeric(15,2);"
                     " declare S varchar(40); declare D date; declare E varchar(13); begin N = 0;"
                     " for select ID, TRADE_NAME_ID, QNT, PRICE_ROZN, SERIES_TOVAR, GDATE, EAN13 from LEDGER2"
                     " into :ID, :T, :Q, :P, :S, :D, :E do N = N + 1; suspend; end");
    QElapsedTimer timer;
    timer.start();
    const int rows = st.executeScalar().toInt();
    const qint64 ns = timer.nsecsElapsed();
    if (rows != expected)
        std::fprintf(stderr, "engine read %d rows, expected %d\n", rows, expected);
    return ns;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    try {
        fb::Attachment db(fb::Client::load());
        fb::CreateOptions create;
        create.database = dir.filePath(QStringLiteral("bench.fdb"));
        create.forcedWrites = false; // measure the work, not the disk's flushes
        db.create(create);
        fb::Transaction tr(db);
        execute(db, tr, QString::fromLatin1(tableSql).arg(QStringLiteral("LEDGER")));
        execute(db, tr, QString::fromLatin1(tableSql).arg(QStringLiteral("LEDGER2")));

        Timing insert, read;
        insert.layer = double(layerInsert(db, tr, rows));
        insert.engine = double(engineInsert(db, tr, rows));
        read.layer = double(layerRead(db, tr, rows));
        read.engine = double(engineRead(db, tr, rows));
        tr.commit();
        std::printf("%d rows of a stock ledger\n", rows);
        report("insert", rows, insert);
        report("read", rows, read);
    } catch (const fb::Error &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
