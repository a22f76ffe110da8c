#include "data/db/DbScripts.h"
#include "tests/support/dbtest/TestDatabase.h"
#include "tests/support/schema/SchemaDatabase.h"
#include "data/db/SchemaBuilder.h"
#include "data/db/UData.h"
#include "data/stock/StockListSql.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// "table:columns:descending:inactive" of an index, empty when there is none.
QString indexShape(dbtest::TestDatabase &db, const char *index)
{
    return db
        .scalar(QStringLiteral("select trim(i.RDB$RELATION_NAME) || ':' || list(trim(s.RDB$FIELD_NAME)) || ':'"
                               " || coalesce(i.RDB$INDEX_TYPE, 0) || ':' || coalesce(i.RDB$INDEX_INACTIVE, 0)"
                               " from RDB$INDICES i join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = i.RDB$INDEX_NAME"
                               " where i.RDB$INDEX_NAME = '%1'"
                               " group by i.RDB$RELATION_NAME, i.RDB$INDEX_TYPE, i.RDB$INDEX_INACTIVE")
                    .arg(QLatin1String(index)))
        .toString();
}

void expectSnapshotIndexes(dbtest::TestDatabase &db)
{
    EXPECT_EQ(indexShape(db, "TBL_PRIHOD_DOC_LINES_IDX2"), QStringLiteral("TBL_PRIHOD_DOC_LINES:HISTORY_PRIHOD_ID:0:0"));
    EXPECT_EQ(indexShape(db, "TBL_ASSORTIMENT_IDX5"), QStringLiteral("TBL_ASSORTIMENT:HISTORY_ID:1:0"));
    // The ascending one could not give max(); it is gone.
    EXPECT_EQ(indexShape(db, "TBL_ASSORTIMENT_IDX4"), QString());
}

// The columns of an index in their order, empty when there is none.
QString indexColumns(dbtest::TestDatabase &db, const char *index)
{
    QStringList columns;
    for (const QVariantList &row : db.rows(QStringLiteral("select trim(RDB$FIELD_NAME) from RDB$INDEX_SEGMENTS"
                                                          " where RDB$INDEX_NAME = '%1' order by RDB$FIELD_POSITION")
                                               .arg(QLatin1String(index))))
        columns << row[0].toString();
    return columns.join(QLatin1Char(','));
}

void expectNameIndexes(dbtest::TestDatabase &db)
{
    const struct
    {
        const char *index;
        const char *table;
    } indexes[] = {{"TBL_TRADE_NAME_IDX4", "TBL_TRADE_NAME"}, {"TBL_FABR_NAME_IDX4", "TBL_FABR_NAME"}};
    for (const auto &expected : indexes) {
        SCOPED_TRACE(expected.index);
        EXPECT_TRUE(indexShape(db, expected.index).startsWith(QLatin1String(expected.table) + QLatin1Char(':')));
        EXPECT_TRUE(indexShape(db, expected.index).endsWith(QStringLiteral(":0:0")));
        EXPECT_EQ(indexColumns(db, expected.index), QStringLiteral("SERVER_ID,ID"));
    }
}

// Records read in table order by this attachment so far.
qint64 sequentialReads(dbtest::TestDatabase &db)
{
    return db
        .scalar(QStringLiteral("select r.MON$RECORD_SEQ_READS from MON$ATTACHMENTS a"
                               " join MON$RECORD_STATS r on r.MON$STAT_ID = a.MON$STAT_ID"
                               " where a.MON$ATTACHMENT_ID = current_connection"))
        .toLongLong();
}

} // namespace

TEST(SnapshotIndexes, FreshDatabaseHasThem)
{
    dbtest::TestDatabase db = schematest::templateCopy();
    expectSnapshotIndexes(db);
    expectNameIndexes(db);
}

namespace {

// Builds `db` at `version` holding `rows`, upgrades it to the current version and then
// runs the steps from `version` on again (a start cut short before the version was
// stored); `expectAfter` looks at the schema after each. Answers the statements' errors.
QStringList upgradeAndAgain(dbtest::TestDatabase &db, int version, const QStringList &rows, const std::function<void()> &expectAfter)
{
    db.attachment().disconnect();
    schematest::setAsyncWrites(db.path());
    db.attachment().connect(db.options());
    QStringList errors;
    auto record = [&](const QString &message, const QString &) { errors.append(message); };
    schematest::buildAtVersion(db.attachment(), version, record);
    db.execute(rows);
    schematest::upgradeToCurrent(db.attachment(), record);
    EXPECT_EQ(db.scalar(QStringLiteral("select gen_id(BASE_VERSION, 0) from RDB$DATABASE")).toInt(), dbscripts::kCurrentVersion);
    expectAfter();

    {
        fb::Transaction tr(db.attachment());
        SchemaBuilder(db.attachment(), tr, record).run(SchemaBuilder::upgradeSteps(version, 0));
        tr.commit();
    }
    expectAfter();
    return errors;
}

} // namespace

// A database at 47 gets the name indexes through the upgrade, over the names it holds
// (duplicate catalogue ids among them); the step run again passes without an error.
TEST(SnapshotIndexes, DatabaseAt47GetsTheNameIndexesOnceAndAgainWithoutErrors)
{
    dbtest::TestDatabase db;
    const QStringList errors = upgradeAndAgain(db, 47,
                                               {QStringLiteral("insert into TBL_TRADE_NAME (SERVER_ID, TRADE_NAME) values (1, 'Первый')"),
                                                QStringLiteral("insert into TBL_TRADE_NAME (SERVER_ID, TRADE_NAME) values (1, 'Второй')"),
                                                QStringLiteral("insert into TBL_FABR_NAME (SERVER_ID, FABR_NAME) values (1, 'А')")},
                                               [&] { expectNameIndexes(db); });
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

// A database at 46 gets them through the upgrade; the step run again (a start cut
// short before the version was stored) passes without an error.
TEST(SnapshotIndexes, DatabaseAt46GetsThemOnceAndAgainWithoutErrors)
{
    dbtest::TestDatabase db;
    const QStringList errors = upgradeAndAgain(db, 46,
                                               {QStringLiteral("insert into TBL_PRIHOD_DOC (ID, NUM_DOC) values (1, '1')"),
                                                QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, QNT) values (1, 1, 5)")},
                                               [&] { expectSnapshotIndexes(db); });
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

// The stock screen's answer to a changed line reads the changed line and the
// snapshot's newest row through the indexes, not every line of either table.
TEST(SnapshotIndexes, ChangedRowsAreFoundWithoutReadingEveryLine)
{
    constexpr int kLines = 3000;
    dbtest::TestDatabase db = schematest::templateCopy();
    db.execute({QStringLiteral("insert into TBL_PRIHOD_DOC (ID, NUM_DOC) values (1, '1')"),
                QStringLiteral("execute block as declare i integer = 1; begin\n"
                               "  while (i <= %1) do begin\n"
                               "    insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, QNT, PRICE_ROZN) values (:i, 1, 5, 10);\n"
                               "    i = i + 1; end end")
                    .arg(kLines),
                QString::fromUtf8(sharedsql::kFillAssortiment), QStringLiteral("update TBL_PRIHOD_DOC_LINES set PRICE_ROZN = 12 where ID = 77")});

    const qint64 before = sequentialReads(db);
    QList<int> changed;
    {
        fb::Transaction tr(db.attachment());
        fb::Statement refresh(db.attachment(), tr, stocklistsql::changedRows(), fb::Statement::Parameters::None);
        refresh.execute();
        while (refresh.next())
            changed << refresh.value(0).toInt();
        refresh.close();
        tr.commit();
    }
    const qint64 read = sequentialReads(db) - before;
    EXPECT_EQ(changed, QList<int>{77});
    EXPECT_EQ(db.scalar(QStringLiteral("select PRICE_ROZN from TBL_ASSORTIMENT where ID = 77")).toDouble(), 12.0);
    EXPECT_LT(read, kLines / 10);
}

// A database at 49 holds a snapshot per connection; the upgrade makes it one table for
// all, filled with the lines in stock and the lowest name of each catalogue id, and
// kept by the writes from then on. The step run again passes without an error.
TEST(SnapshotIndexes, DatabaseAt49GetsTheSharedSnapshotFilledOnceAndAgainWithoutErrors)
{
    dbtest::TestDatabase db;
    const QString rows = QStringLiteral("select ID, TRADE_NAME, FABR_NAME, QNT_BALANCE, HISTORY_ID from TBL_ASSORTIMENT order by ID");
    const QString lines = QStringLiteral("select L.ID, T.TRADE_NAME, F.FABR_NAME, L.QNT_BALANCE, L.HISTORY_PRIHOD_ID from TBL_PRIHOD_DOC_LINES L"
                                         " left join TBL_TRADE_NAME T on T.ID = (select min(ID) from TBL_TRADE_NAME where SERVER_ID = L.TRADE_NAME_ID)"
                                         " left join TBL_FABR_NAME F on F.ID = (select min(ID) from TBL_FABR_NAME where SERVER_ID = L.FABR_NAME_ID)"
                                         " where L.QNT_BALANCE > 0 order by L.ID");
    const QStringList errors = upgradeAndAgain(
        db, 49,
        {QStringLiteral("insert into TBL_TRADE_NAME (ID, SERVER_ID, TRADE_NAME) values (20, 1, 'Второй')"),
         QStringLiteral("insert into TBL_TRADE_NAME (ID, SERVER_ID, TRADE_NAME) values (10, 1, 'Первый')"),
         QStringLiteral("insert into TBL_FABR_NAME (ID, SERVER_ID, FABR_NAME) values (10, 1, 'А')"),
         QStringLiteral("insert into TBL_PRIHOD_DOC (ID, NUM_DOC) values (1, '1')"),
         QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, FABR_NAME_ID, QNT) values (1, 1, 1, 1, 5)"),
         QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, QNT) values (2, 1, 2, 3)"),
         QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, QNT) values (3, 1, 1, 0)")},
        [&] {
            EXPECT_EQ(db.scalar(QStringLiteral("select RDB$RELATION_TYPE from RDB$RELATIONS where RDB$RELATION_NAME = 'TBL_ASSORTIMENT'")).toInt(), 0);
            EXPECT_EQ(db.rows(rows), db.rows(lines));
            EXPECT_EQ(db.rows(rows).size(), 2);
        });
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    expectSnapshotIndexes(db);

    fb::Attachment other(dbtest::client());
    other.connect(db.options());
    dbtest::execute(other, {QStringLiteral("update TBL_PRIHOD_DOC_LINES set QNT_BALANCE = 0 where ID = 2"),
                            QStringLiteral("update TBL_TRADE_NAME set TRADE_NAME = 'Первый-2' where ID = 10")});
    EXPECT_EQ(db.rows(rows), db.rows(lines));
    EXPECT_EQ(dbtest::rows(other, rows), db.rows(lines));
}
