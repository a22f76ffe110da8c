// Inserts and reads back 100,000 stock-ledger rows through platform/db, then does the
// same statements through the engine's own interface called directly, and the same work
// with one EXECUTE BLOCK inside the engine; prints rows per second for each and the
// layer's ratios. Usage: bench_db_layer [rows]
#include "platform/db/Attachment.h"
#include "platform/db/Decimal.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>
#include <cstring>

namespace {

// DDL template for every ledger table, with the table name substituted through QString::arg; QNT
// numeric(15,4) and PRICE_ROZN numeric(15,2) are the scales that ledgerMetadata gives the INT64
// fields 2 and 3.
const char *const tableSql = "create table %1 (ID integer not null primary key, TRADE_NAME_ID integer, QNT numeric(15,4),"
                             " PRICE_ROZN numeric(15,2), SERIES_TOVAR varchar(40), GDATE date, EAN13 varchar(13))";

// Per-variant elapsed nanoseconds for one kind of work, kept as doubles because they come out of
// median.
struct Timing
{
    double layer = 0;
    double direct = 0;
    double engine = 0;
};

// Sorts its own copy and returns the element at size/2, so three rounds give the middle one and
// the single engine timing gives itself; the vector must not be empty.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Converts elapsed nanoseconds to throughput, e.g. 100000 rows in 500000000 ns gives 200000
// rows/s; a zero or negative time yields 0 instead of dividing by zero.
double rowsPerSecond(int rows, qint64 ns) { return ns > 0 ? rows * 1e9 / double(ns) : 0; }

void report(const char *what, int rows, const Timing &t)
{
    const double layer = rowsPerSecond(rows, qint64(t.layer));
    const double direct = rowsPerSecond(rows, qint64(t.direct));
    const double engine = rowsPerSecond(rows, qint64(t.engine));
    // The layer/API ratio is layer throughput over direct throughput, so a value below 1 means the
    // layer is slower; a zero direct rate prints 0 instead of dividing.
    std::printf("%-7s layer %12.0f rows/s   engine API %12.0f rows/s   layer/API %.2f (goal >= 0.9)\n", what, layer, direct, direct > 0 ? layer / direct : 0.0);
    std::printf("%-7s layer %12.0f rows/s   EXECUTE BLOCK %12.0f rows/s   layer/engine %.2f\n", what, layer, engine, engine > 0 ? layer / engine : 0.0);
}

// Runs one statement that takes no parameters, such as the CREATE TABLE DDL, then commits with
// retaining so later statements in the same transaction can use the new table.
void execute(fb::Attachment &db, fb::Transaction &tr, const QString &sql)
{
    fb::Statement st(db, tr, sql, fb::Statement::Parameters::None);
    st.execute();
    tr.commitRetaining();
}

// Times the insert loop only: the statement is prepared before the timer starts, while the final
// commitRetaining is inside the timed span.
qint64 layerInsert(fb::Attachment &db, fb::Transaction &tr, int rows, const QString &table)
{
    fb::Statement insert(db, tr,
                         "insert into " + table
                             + " (ID, TRADE_NAME_ID, QNT, PRICE_ROZN, SERIES_TOVAR, GDATE, EAN13)"
                               " values (:ID, :TRADE_NAME_ID, :QNT, :PRICE_ROZN, :SERIES_TOVAR, :GDATE, :EAN13)");
    // Every row shares one date; directInsert encodes the same day through the engine's utility
    // interface.
    const QDate date(2027, 1, 1);
    QElapsedTimer timer;
    timer.start();
    for (int i = 1; i <= rows; ++i) {
        insert.setParam(QStringLiteral("ID"), i);
        insert.setParam(QStringLiteral("TRADE_NAME_ID"), i % 5000);
        // fb::Decimal takes an unscaled integer and a scale, so i = 7 gives 72500 at scale 4, that
        // is 7.2500; directInsert sends the same unscaled integers.
        insert.setParam(QStringLiteral("QNT"), QVariant::fromValue(fb::Decimal(i % 1000 * 10000 + 2500, 4)));
        // For i = 7 this is 36 at scale 2, that is 0.36.
        insert.setParam(QStringLiteral("PRICE_ROZN"), QVariant::fromValue(fb::Decimal(i % 100000 + 29, 2)));
        insert.setParam(QStringLiteral("SERIES_TOVAR"), QStringLiteral("Серия %1").arg(i));
        insert.setParam(QStringLiteral("GDATE"), date);
        insert.setParam(QStringLiteral("EAN13"), QStringLiteral("4600000000000"));
        insert.execute();
    }
    tr.commitRetaining();
    return timer.nsecsElapsed();
}

// Timing covers execute and fetching every row; preparing happens before the timer and the check
// after it, so neither is measured.
qint64 layerRead(fb::Attachment &db, fb::Transaction &tr, int expected, const QString &table)
{
    fb::Statement select(db, tr, "select ID, TRADE_NAME_ID, QNT, PRICE_ROZN, SERIES_TOVAR, GDATE, EAN13 from " + table);
    QElapsedTimer timer;
    timer.start();
    select.execute();
    int rows = 0;
    qint64 check = 0;
    while (select.next()) {
        // Touches every one of the seven columns, so each value is read the way a caller would
        // read it; check must end at rows*7 because no inserted column is null.
        for (int c = 0; c < 7; ++c)
            check += select.value(c).isNull() ? 0 : 1;
        ++rows;
    }
    const qint64 ns = timer.nsecsElapsed();
    if (rows != expected || check != qint64(rows) * 7)
        std::fprintf(stderr, "read %d rows, expected %d\n", rows, expected);
    return ns;
}

// The same statements through the engine's interface with messages laid out by hand.
struct LedgerMessage
{
    int id;
    short idNull;
    int trade;
    short tradeNull;
    qint64 qnt;
    short qntNull;
    qint64 price;
    short priceNull;
    struct
    {
        unsigned short length;
        // Room for 40 characters at up to 4 UTF-8 bytes each, matching the length of 40 * 4 set
        // for field 4.
        char text[40 * 4];
    } series;
    short seriesNull;
    ISC_DATE gdate;
    short gdateNull;
    struct
    {
        unsigned short length;
        // 13 characters at up to 4 bytes each, matching field 6's length.
        char text[13 * 4];
    } ean;
    short eanNull;
};

// A message metadata of LedgerMessage's fields, in its layout.
Firebird::IMessageMetadata *ledgerMetadata(fb::Client &client, Firebird::ThrowStatusWrapper &status)
{
    // Seven fields in LedgerMessage order; each SQL type gets +1, the Firebird convention for a
    // nullable column, which is what gives every value its null flag.
    Firebird::IMetadataBuilder *builder = client.master()->getMetadataBuilder(&status, 7);
    builder->setType(&status, 0, SQL_LONG + 1);
    builder->setLength(&status, 0, sizeof(int));
    builder->setType(&status, 1, SQL_LONG + 1);
    builder->setLength(&status, 1, sizeof(int));
    for (unsigned i : {2u, 3u}) {
        builder->setType(&status, i, SQL_INT64 + 1);
        builder->setLength(&status, i, sizeof(qint64));
        // Field 2 (QNT) gets scale -4 and field 3 (PRICE_ROZN) -2, so the qint64 values are
        // unscaled, matching numeric(15,4) and numeric(15,2).
        builder->setScale(&status, i, i == 2 ? -4 : -2);
    }
    builder->setType(&status, 4, SQL_VARYING + 1);
    builder->setLength(&status, 4, 40 * 4);
    builder->setCharSet(&status, 4, 4); // UTF8
    builder->setType(&status, 5, SQL_TYPE_DATE + 1);
    builder->setLength(&status, 5, sizeof(ISC_DATE));
    builder->setType(&status, 6, SQL_VARYING + 1);
    builder->setLength(&status, 6, 13 * 4);
    builder->setCharSet(&status, 6, 4);
    // The builder is released once the metadata is taken; the caller owns the returned metadata
    // and releases it.
    Firebird::IMessageMetadata *metadata = builder->getMetadata(&status);
    builder->release();
    return metadata;
}

// Writes a VARCHAR body as a length prefix plus raw bytes, with no terminator and no bound check,
// so callers pass only text that fits the buffer.
void setText(unsigned short &length, char *text, const QByteArray &bytes)
{
    length = static_cast<unsigned short>(bytes.size());
    std::memcpy(text, bytes.constData(), size_t(bytes.size()));
}

// Same rows as layerInsert but with positional parameters and a hand-filled message; only the loop
// and the commit are timed, while the statement, metadata and status are freed after the clock is
// read.
qint64 directInsert(fb::Attachment &db, fb::Transaction &tr, int rows, const QString &table)
{
    fb::Client &client = db.client();
    Firebird::ThrowStatusWrapper status(client.master()->getStatus());
    Firebird::IMessageMetadata *metadata = ledgerMetadata(client, status);
    const QByteArray sql = "insert into " + table.toLatin1() + " (ID, TRADE_NAME_ID, QNT, PRICE_ROZN, SERIES_TOVAR, GDATE, EAN13) values (?, ?, ?, ?, ?, ?, ?)";
    // Length 0 tells prepare that the SQL text is null-terminated; 3 is the SQL dialect.
    Firebird::IStatement *insert = db.handle()->prepare(&status, tr.handle(), 0, sql.constData(), 3, 0);
    // Value-initialised, so every null flag stays 0, meaning not null, for every row; the loop
    // never touches them.
    LedgerMessage message{};
    const ISC_DATE date = client.util()->encodeDate(2027, 1, 1);
    QElapsedTimer timer;
    timer.start();
    for (int i = 1; i <= rows; ++i) {
        message.id = i;
        message.trade = i % 5000;
        // Same unscaled numbers as layerInsert, e.g. i = 7 gives qnt 72500 and price 36.
        message.qnt = i % 1000 * 10000 + 2500;
        message.price = i % 100000 + 29;
        setText(message.series.length, message.series.text, QStringLiteral("Серия %1").arg(i).toUtf8());
        message.gdate = date;
        setText(message.ean.length, message.ean.text, QByteArrayLiteral("4600000000000"));
        // The same metadata serves as the input format, so the engine reads the parameters from
        // the struct at its offsets; no output message is asked for.
        insert->execute(&status, tr.handle(), metadata, &message, nullptr, nullptr);
    }
    tr.commitRetaining();
    const qint64 ns = timer.nsecsElapsed();
    insert->free(&status);
    metadata->release();
    status.dispose();
    return ns;
}

// The metadata is passed as the cursor's output format, so fetchNext fills the same LedgerMessage
// layout that the insert used.
qint64 directRead(fb::Attachment &db, fb::Transaction &tr, int expected, const QString &table)
{
    fb::Client &client = db.client();
    Firebird::ThrowStatusWrapper status(client.master()->getStatus());
    Firebird::IMessageMetadata *metadata = ledgerMetadata(client, status);
    const QByteArray sql = "select ID, TRADE_NAME_ID, QNT, PRICE_ROZN, SERIES_TOVAR, GDATE, EAN13 from " + table.toLatin1();
    Firebird::IStatement *select = db.handle()->prepare(&status, tr.handle(), 0, sql.constData(), 3, 0);
    LedgerMessage message{};
    QElapsedTimer timer;
    timer.start();
    Firebird::IResultSet *cursor = select->openCursor(&status, tr.handle(), nullptr, nullptr, metadata, 0);
    int rows = 0;
    qint64 check = 0;
    qint64 textLength = 0;
    // Loops until fetchNext stops returning RESULT_OK, i.e. no more data; errors throw through
    // ThrowStatusWrapper and reach main's FbException handler.
    while (cursor->fetchNext(&status, &message) == Firebird::IStatus::RESULT_OK) {
        for (short null : {message.idNull, message.tradeNull, message.qntNull, message.priceNull, message.seriesNull, message.gdateNull, message.eanNull})
            check += null ? 0 : 1;
        // Texts as a caller uses them.
        textLength += QString::fromUtf8(message.series.text, message.series.length).size() + QString::fromUtf8(message.ean.text, message.ean.length).size();
        ++rows;
    }
    const qint64 ns = timer.nsecsElapsed();
    cursor->close(&status);
    select->free(&status);
    metadata->release();
    status.dispose();
    // A textLength of 0 would mean no text was decoded, so it is reported together with a wrong
    // row count or any null.
    if (rows != expected || check != qint64(rows) * 7 || textLength == 0)
        std::fprintf(stderr, "direct read %d rows, expected %d\n", rows, expected);
    return ns;
}

// All rows are inserted by one EXECUTE BLOCK run inside the engine, into the fixed table LEDGER2,
// which main creates only in round 0 and fills only there; the row count is substituted into the
// block's text.
qint64 engineInsert(fb::Attachment &db, fb::Transaction &tr, int rows)
{
    const QString sql = QStringLiteral("execute block as declare I integer = 1; begin"
                                       " while (I <= %1) do begin"
                                       "  insert into LEDGER2 (ID, TRADE_NAME_ID, QNT, PRICE_ROZN, SERIES_TOVAR, GDATE, EAN13)"
                                       "  values (:I, mod(:I, 5000), mod(:I, 1000) + 0.25, mod(:I, 100000) + 0.29, 'Серия ' || :I, date '2027-01-01',"
                                       "  '4600000000000');"
                                       "  I = I + 1; end end")
                            .arg(rows);
    fb::Statement st(db, tr, sql);
    QElapsedTimer timer;
    timer.start();
    st.execute();
    tr.commitRetaining();
    return timer.nsecsElapsed();
}

qint64 engineRead(fb::Attachment &db, fb::Transaction &tr, int expected)
{
    // The block fetches every column of every row into local variables but returns only the count,
    // through a single suspend at the end, so executeScalar gets one value.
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
    // A non-numeric argument makes toInt return 0, so the rounds insert nothing and every rate
    // prints 0.
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    try {
        fb::Attachment db(fb::Client::load());
        fb::CreateOptions create;
        create.database = dir.filePath(QStringLiteral("bench.fdb"));
        // With forced writes off, commits do not wait for the disk to flush.
        create.forcedWrites = false; // measure the work, not the disk's flushes
        db.create(create);
        // One transaction carries every round; its commitRetaining calls make each step's work
        // visible while it stays open, and it is committed once at the end.
        fb::Transaction tr(db);
        // Three rounds, each on tables of its own, the layer and the engine's interface
        // taking turns; the medians are reported.
        std::vector<double> insertLayer, insertDirect, insertEngine, readLayer, readDirect, readEngine;
        for (int round = 0; round < 3; ++round) {
            // Each round has fresh tables, so IDs 1..rows never collide with an earlier round's
            // primary keys.
            const QString layer = QStringLiteral("LEDGER_L%1").arg(round);
            const QString direct = QStringLiteral("LEDGER_D%1").arg(round);
            const QString engine = QStringLiteral("LEDGER2");
            for (const QString &table : {layer, direct})
                execute(db, tr, QString::fromLatin1(tableSql).arg(table));
            if (round == 0)
                execute(db, tr, QString::fromLatin1(tableSql).arg(engine));
            // Which goes first changes from round to round.
            const bool layerFirst = round % 2 == 0;
            // With layerFirst true in rounds 0 and 2 and false in round 1, each variant goes first
            // at least once, spreading warm-cache effects across both.
            if (layerFirst)
                insertLayer.push_back(double(layerInsert(db, tr, rows, layer)));
            insertDirect.push_back(double(directInsert(db, tr, rows, direct)));
            if (!layerFirst)
                insertLayer.push_back(double(layerInsert(db, tr, rows, layer)));
            if (layerFirst)
                readLayer.push_back(double(layerRead(db, tr, rows, layer)));
            readDirect.push_back(double(directRead(db, tr, rows, direct)));
            if (!layerFirst)
                readLayer.push_back(double(layerRead(db, tr, rows, layer)));
            // Prints direct time over layer time, the same as layer throughput over direct
            // throughput for that round.
            std::fprintf(stderr, "round %d (%s first): insert %.2f read %.2f\n", round, layerFirst ? "layer" : "API", insertDirect.back() / insertLayer.back(),
                         readDirect.back() / readLayer.back());
            if (round == 0) {
                // The engine variants run once, so their medians are single values.
                insertEngine.push_back(double(engineInsert(db, tr, rows)));
                readEngine.push_back(double(engineRead(db, tr, rows)));
            }
        }
        const Timing insert{median(insertLayer), median(insertDirect), median(insertEngine)};
        const Timing read{median(readLayer), median(readDirect), median(readEngine)};
        tr.commit();
        std::printf("%d rows of a stock ledger\n", rows);
        report("insert", rows, insert);
        report("read", rows, read);
    } catch (const fb::Error &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    } catch (const Firebird::FbException &e) {
        char text[1024];
        fb::Client::load().util()->formatStatus(text, sizeof(text), e.getStatus());
        std::fprintf(stderr, "%s\n", text);
        return 1;
    }
    return 0;
}
