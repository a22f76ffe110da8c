#include "tests/data/db/RulesFixture.h"

#include "data/db/UData.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <memory>
#include <vector>

namespace {

// The rows the snapshot must hold, worked out from the stock lines apart from the
// fill: the name of the lowest ID of each catalogue id.
const char *const kExpectedRows = "select L.ID, L.TRADE_NAME_ID, T.TRADE_NAME, L.FABR_NAME_ID, F.FABR_NAME, L.PRICE_DISTR, L.PRICE_ROZN,"
                                  " L.QNT_BALANCE, L.EAN13, L.SERIES_TOVAR, L.GDATE, T.MNN_NAME, L.GNVLS, L.HISTORY_PRIHOD_ID"
                                  " from TBL_PRIHOD_DOC_LINES L"
                                  " left join TBL_TRADE_NAME T on T.ID = (select min(ID) from TBL_TRADE_NAME where SERVER_ID = L.TRADE_NAME_ID)"
                                  " left join TBL_FABR_NAME F on F.ID = (select min(ID) from TBL_FABR_NAME where SERVER_ID = L.FABR_NAME_ID)"
                                  " where coalesce(L.QNT_BALANCE, 0) + coalesce(L.QNT_RESERVED, 0)"
                                  "   > iif(coalesce(L.FASOVKA, 0) = 0, 0, 0.5000 / L.FASOVKA)"
                                  " order by L.ID";

const char *const kSnapshotRows = "select ID, TRADE_NAME_ID, TRADE_NAME, FABR_NAME_ID, FABR_NAME, PRICE_DISTR, PRICE_ROZN, QNT_BALANCE, EAN13,"
                                  " SERIES, GDATE, MNN_NAME, IS_GNVLS, HISTORY_ID from TBL_ASSORTIMENT order by ID";

void fill(fb::Attachment &attachment) { dbtest::execute(attachment, {QString::fromUtf8(sharedsql::kFillAssortiment)}); }

struct Change
{
    const char *what;
    QStringList statements;
};

class SnapshotRows : public RulesFixture
{
protected:
    std::unique_ptr<fb::Attachment> other;

    void SetUp() override
    {
        exec(QStringLiteral("insert into TBL_TRADE_NAME (ID, SERVER_ID, TRADE_NAME, MNN_NAME) values (5001, 1, 'Анальгин', 'Метамизол')"));
        exec(QStringLiteral("insert into TBL_TRADE_NAME (ID, SERVER_ID, TRADE_NAME) values (5002, 2, 'Цитрамон')"));
        exec(QStringLiteral("insert into TBL_TRADE_NAME (ID, SERVER_ID, TRADE_NAME) values (5003, 3, 'Первый')"));
        exec(QStringLiteral("insert into TBL_TRADE_NAME (ID, SERVER_ID, TRADE_NAME) values (5004, 3, 'Второй')"));
        exec(QStringLiteral("insert into TBL_FABR_NAME (ID, SERVER_ID, FABR_NAME) values (5001, 1, 'Фармстандарт')"));
        exec(QStringLiteral("insert into TBL_FABR_NAME (ID, SERVER_ID, FABR_NAME) values (5002, 2, 'А')"));
        exec(QStringLiteral("insert into TBL_FABR_NAME (ID, SERVER_ID, FABR_NAME) values (5003, 2, 'Б')"));
        for (int id = 1; id <= 6; ++id)
            addStock(id, QStringLiteral("5"));
        exec(QStringLiteral("update TBL_PRIHOD_DOC_LINES set TRADE_NAME_ID = mod(ID, 3) + 1, FABR_NAME_ID = mod(ID, 2) + 1,"
                            " EAN13 = '460000000000' || ID, SERIES_TOVAR = 'С' || ID, GDATE = date '2027-01-01' + ID"));
        other = std::make_unique<fb::Attachment>(dbtest::client());
        other->connect(db.options());
    }
    void TearDown() override { other.reset(); }

    QList<QVariantList> expected() { return db.rows(QString::fromLatin1(kExpectedRows)); }
    QList<QVariantList> snapshot(fb::Attachment &attachment) { return dbtest::rows(attachment, QString::fromLatin1(kSnapshotRows)); }

    // The shared SERVER_IDs of the set-up gone, then the snapshot filled.
    void fillWithUniqueNames()
    {
        exec(QStringLiteral("delete from TBL_TRADE_NAME where ID = 5004"));
        exec(QStringLiteral("delete from TBL_FABR_NAME where ID = 5003"));
        fill(db.attachment());
        ASSERT_EQ(snapshot(db.attachment()), expected());
    }

    // Each change made by the other attachment, then a rebuild of this one's snapshot.
    void followEach(const std::vector<Change> &changes)
    {
        for (const auto &change : changes) {
            SCOPED_TRACE(change.what);
            const QList<QVariantList> before = expected();
            dbtest::execute(*other, change.statements);
            ASSERT_NE(expected(), before); // the change shows in the snapshot's rows
            fill(db.attachment());
            EXPECT_EQ(snapshot(db.attachment()), expected());
        }
    }
};

} // namespace

// Each change another workstation can make to a line or a name, one after another:
// the rebuild of a filled snapshot gives the rows the lines give, and another
// attachment reads the same rows.
TEST_F(SnapshotRows, RebuildFollowsEveryChange)
{
    fill(db.attachment());
    ASSERT_EQ(snapshot(db.attachment()), expected());
    ASSERT_EQ(snapshot(db.attachment()).size(), 6);
    fill(*other);
    const QList<QVariantList> otherFirst = snapshot(*other);
    ASSERT_EQ(otherFirst, expected());

    const std::vector<Change> changes = {
        {"a changed price", {QStringLiteral("update TBL_PRIHOD_DOC_LINES set PRICE_ROZN = 99, PRICE_DISTR = 77 where ID = 1")}},
        {"a changed balance", {QStringLiteral("update TBL_PRIHOD_DOC_LINES set QNT_BALANCE = 3 where ID = 2")}},
        {"a changed barcode, series, date and mark",
         {QStringLiteral("update TBL_PRIHOD_DOC_LINES set EAN13 = '4601234567893', SERIES_TOVAR = 'Н', GDATE = date '2030-05-05',"
                         " GNVLS = 1 where ID = 3")}},
        {"a renamed trade name", {QStringLiteral("update TBL_TRADE_NAME set TRADE_NAME = 'Анальгин-У', MNN_NAME = 'М' where SERVER_ID = 1")}},
        {"a renamed maker", {QStringLiteral("update TBL_FABR_NAME set FABR_NAME = 'Фармстандарт-Т' where SERVER_ID = 1")}},
        {"the first of a duplicate name renamed", {QStringLiteral("update TBL_TRADE_NAME set TRADE_NAME = 'Первый-2' where ID = 5003")}},
        {"a duplicate name with a lower id", {QStringLiteral("insert into TBL_FABR_NAME (ID, SERVER_ID, FABR_NAME) values (4999, 2, 'Раньше')")}},
        {"the first of a duplicate name gone", {QStringLiteral("delete from TBL_TRADE_NAME where ID = 5003")}},
        {"a line moved to another name", {QStringLiteral("update TBL_PRIHOD_DOC_LINES set TRADE_NAME_ID = 1, FABR_NAME_ID = 2 where ID = 4")}},
        {"a name a line points to made",
         {QStringLiteral("update TBL_PRIHOD_DOC_LINES set TRADE_NAME_ID = 9 where ID = 5"),
          QStringLiteral("insert into TBL_TRADE_NAME (ID, SERVER_ID, TRADE_NAME) values (5009, 9, 'Новое')")}},
        {"a line gone out of stock", {QStringLiteral("update TBL_PRIHOD_DOC_LINES set QNT_BALANCE = 0 where ID = 2")}},
        {"a line below half a part", {QStringLiteral("update TBL_PRIHOD_DOC_LINES set QNT_BALANCE = 0.04, FASOVKA = 10 where ID = 6")}},
        {"a line deleted", {QStringLiteral("delete from TBL_PRIHOD_DOC_LINES where ID = 3")}},
        {"a new line",
         {QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, FABR_NAME_ID, QNT,"
                         " PRICE_DISTR, PRICE_ROZN, EAN13) values (7, 1, 3, 2, 2, 5, 6, '4609876543210')")}},
        {"a line back in stock", {QStringLiteral("update TBL_PRIHOD_DOC_LINES set QNT_BALANCE = 1 where ID = 2")}},
    };
    followEach(changes);

    // One snapshot for both attachments: the other one's rows are the same ones.
    EXPECT_EQ(snapshot(*other), expected());
    fill(*other);
    EXPECT_EQ(snapshot(*other), expected());

    // An empty snapshot filled afresh holds the same rows.
    exec(QStringLiteral("delete from TBL_ASSORTIMENT"));
    fill(db.attachment());
    EXPECT_EQ(snapshot(db.attachment()), expected());
}

// With no SERVER_ID shared by two names the rebuild reads the names without the probe for
// a lower ID; a name shared again, and unique once more, switches it back and forth.
TEST_F(SnapshotRows, RebuildWithUniqueNamesFollowsEveryChange)
{
    ASSERT_NO_FATAL_FAILURE(fillWithUniqueNames());

    followEach({
        {"a changed price", {QStringLiteral("update TBL_PRIHOD_DOC_LINES set PRICE_ROZN = 99 where ID = 1")}},
        {"a renamed trade name and maker",
         {QStringLiteral("update TBL_TRADE_NAME set TRADE_NAME = 'Анальгин-У', MNN_NAME = 'М' where SERVER_ID = 1"),
          QStringLiteral("update TBL_FABR_NAME set FABR_NAME = 'Фармстандарт-Т' where SERVER_ID = 1")}},
        {"a trade name shared by a lower id", {QStringLiteral("insert into TBL_TRADE_NAME (ID, SERVER_ID, TRADE_NAME) values (4999, 1, 'Раньше')")}},
        {"a maker shared by a lower id", {QStringLiteral("insert into TBL_FABR_NAME (ID, SERVER_ID, FABR_NAME) values (4999, 2, 'Раньше')")}},
        {"the shared names gone again",
         {QStringLiteral("delete from TBL_TRADE_NAME where ID = 4999"), QStringLiteral("delete from TBL_FABR_NAME where ID = 4999")}},
        {"a line gone while another is new",
         {QStringLiteral("update TBL_PRIHOD_DOC_LINES set QNT_BALANCE = 0 where ID = 2"),
          QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, FABR_NAME_ID, QNT, PRICE_ROZN)"
                         " values (7, 1, 3, 2, 2, 6)")}},
        {"a line deleted while another is new",
         {QStringLiteral("delete from TBL_PRIHOD_DOC_LINES where ID = 3"),
          QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, FABR_NAME_ID, QNT, PRICE_ROZN)"
                         " values (8, 1, 1, 1, 2, 6)")}},
        {"a name a line points to made",
         {QStringLiteral("update TBL_PRIHOD_DOC_LINES set TRADE_NAME_ID = 9 where ID = 5"),
          QStringLiteral("insert into TBL_TRADE_NAME (ID, SERVER_ID, TRADE_NAME) values (5009, 9, 'Новое')")}},
    });
}

// A second rebuild with nothing changed keeps the rows; a rebuild rolled back leaves the
// rows the snapshot held before it, and the next one brings them up to date.
TEST_F(SnapshotRows, RebuildRepeatedAndRolledBack)
{
    fill(db.attachment());
    fill(db.attachment());
    ASSERT_EQ(snapshot(db.attachment()), expected());

    dbtest::execute(*other, {QStringLiteral("update TBL_PRIHOD_DOC_LINES set QNT_BALANCE = 0 where ID = 2"),
                             QStringLiteral("update TBL_PRIHOD_DOC_LINES set PRICE_ROZN = 50 where ID = 4")});
    // The writes reach the shared snapshot at once; a row lost behind their back gives
    // the rebuild its work.
    exec(QStringLiteral("delete from TBL_ASSORTIMENT where ID = 4"));
    const QList<QVariantList> held = snapshot(db.attachment());
    {
        fb::Transaction tr(db.attachment());
        fb::Statement rebuild(db.attachment(), tr, QString::fromUtf8(sharedsql::kFillAssortiment));
        rebuild.execute();
        tr.rollback();
    }
    EXPECT_EQ(snapshot(db.attachment()), held);

    fill(db.attachment());
    EXPECT_EQ(snapshot(db.attachment()), expected());
    EXPECT_EQ(snapshot(db.attachment()).size(), 5);
    fill(db.attachment());
    EXPECT_EQ(snapshot(db.attachment()), expected());
}

// Names unique when the refresh looks, and one shared by a lower id while it merges
// (another workstation's import, here a trigger on the snapshot's first row written):
// the refresh looks again and merges with the probes, so the lines take the name of
// the lowest id all the same.
TEST_F(SnapshotRows, NameSharedWhileTheRefreshMergesIsFoundAndMergedAgain)
{
    ASSERT_NO_FATAL_FAILURE(fillWithUniqueNames());
    exec(QStringLiteral("create trigger TEST_SHARE_A_NAME for TBL_ASSORTIMENT after update as begin\n"
                        "  if (rdb$get_context('USER_TRANSACTION', 'NAME_SHARED') is null) then begin\n"
                        "    rdb$set_context('USER_TRANSACTION', 'NAME_SHARED', '1');\n"
                        "    insert into TBL_TRADE_NAME (ID, SERVER_ID, TRADE_NAME) values (4000, 1, 'Анальгин-УБФ');\n"
                        "  end\n"
                        "end"));
    dbtest::execute(*other, {QStringLiteral("update TBL_PRIHOD_DOC_LINES set PRICE_ROZN = PRICE_ROZN + 1")});
    fill(db.attachment());
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TBL_ASSORTIMENT where TRADE_NAME = 'Анальгин-УБФ'")).toInt(), 2);
    EXPECT_EQ(snapshot(db.attachment()), expected());
}

// An empty snapshot filled afresh after each change to the names: a catalogue id
// shared by names that lines in stock point to (the first line, only the last one, or
// none of them), and a shared one of a lower id, still give each line the name of the
// lowest id.
TEST_F(SnapshotRows, EmptyFillGivesTheLowestNameOfEachSharedCatalogueId)
{
    const std::vector<Change> changes = {
        {"two trade names and two makers share an id, as set up", {}},
        {"the shared names gone", {QStringLiteral("delete from TBL_TRADE_NAME where ID = 5004"), QStringLiteral("delete from TBL_FABR_NAME where ID = 5003")}},
        {"a maker shared that only the last line points to",
         {QStringLiteral("insert into TBL_FABR_NAME (ID, SERVER_ID, FABR_NAME) values (5011, 9, 'Поздний')"),
          QStringLiteral("insert into TBL_FABR_NAME (ID, SERVER_ID, FABR_NAME) values (5010, 9, 'Ранний')"),
          QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, FABR_NAME_ID, QNT, PRICE_ROZN)"
                         " values (7, 1, 2, 9, 2, 6)")}},
        {"a trade name shared that no line in stock points to",
         {QStringLiteral("delete from TBL_FABR_NAME where ID = 5011"),
          QStringLiteral("insert into TBL_TRADE_NAME (ID, SERVER_ID, TRADE_NAME) values (6001, 50, 'Никто')"),
          QStringLiteral("insert into TBL_TRADE_NAME (ID, SERVER_ID, TRADE_NAME) values (6000, 50, 'Никто-2')")}},
        {"a trade name shared by a lower id", {QStringLiteral("insert into TBL_TRADE_NAME (ID, SERVER_ID, TRADE_NAME) values (4999, 1, 'Раньше')")}},
    };
    for (const auto &change : changes) {
        SCOPED_TRACE(change.what);
        dbtest::execute(*other, change.statements);
        exec(QStringLiteral("delete from TBL_ASSORTIMENT"));
        fill(db.attachment());
        EXPECT_EQ(snapshot(db.attachment()), expected());
    }
    EXPECT_EQ(db.scalar(QStringLiteral("select FABR_NAME from TBL_ASSORTIMENT where ID = 7")).toString(), QStringLiteral("Ранний"));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TBL_ASSORTIMENT where TRADE_NAME = 'Раньше'")).toInt(), 2);
}

// A name shared by a lower id while the empty snapshot fills (another workstation's
// import, committed on its own, here from a trigger on the snapshot's first row
// written): the lines that follow join both names, so the fill runs again with the
// probes and the lines take the name of the lowest id.
TEST_F(SnapshotRows, NameSharedWhileTheEmptyFillInsertsIsFoundAndFilledAgain)
{
    ASSERT_NO_FATAL_FAILURE(fillWithUniqueNames());
    exec(QStringLiteral("delete from TBL_ASSORTIMENT"));
    exec(QStringLiteral("create trigger TEST_SHARE_A_NAME for TBL_ASSORTIMENT after insert as begin\n"
                        "  if (rdb$get_context('USER_TRANSACTION', 'NAME_SHARED') is null) then begin\n"
                        "    rdb$set_context('USER_TRANSACTION', 'NAME_SHARED', '1');\n"
                        "    in autonomous transaction do\n"
                        "      insert into TBL_TRADE_NAME (ID, SERVER_ID, TRADE_NAME) values (4000, 1, 'Анальгин-УБФ');\n"
                        "  end\n"
                        "end"));
    fill(db.attachment());
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TBL_ASSORTIMENT where TRADE_NAME = 'Анальгин-УБФ'")).toInt(), 2);
    EXPECT_EQ(snapshot(db.attachment()), expected());
}

// A fresh database's name indexes still carry the statistics of empty tables; the fill
// reads each line's names by index all the same, not a range of the names' ids.
TEST_F(SnapshotRows, FillReadsTheNamesOfEachLineByIndex)
{
    constexpr int kNames = 2000;
    exec(QStringLiteral("execute block as declare i integer = 1; begin\n"
                        "  while (i <= %1) do begin\n"
                        "    insert into TBL_TRADE_NAME (SERVER_ID, TRADE_NAME) values (:i + 10, 'Имя ' || :i);\n"
                        "    insert into TBL_FABR_NAME (SERVER_ID, FABR_NAME) values (:i + 10, 'Завод ' || :i);\n"
                        "    insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, FABR_NAME_ID, QNT)\n"
                        "      values (:i + 100, 1, :i + 10, :i + 10, 1);\n"
                        "    i = i + 1; end end")
             .arg(kNames));
    const QString namesRead = QStringLiteral("select sum(r.MON$RECORD_SEQ_READS + r.MON$RECORD_IDX_READS) from MON$TABLE_STATS t"
                                             " join MON$RECORD_STATS r on r.MON$STAT_ID = t.MON$RECORD_STAT_ID"
                                             " join MON$ATTACHMENTS a on a.MON$STAT_ID = t.MON$STAT_ID"
                                             " where a.MON$ATTACHMENT_ID = current_connection"
                                             "   and trim(t.MON$TABLE_NAME) in ('TBL_TRADE_NAME', 'TBL_FABR_NAME')");
    // The fill of an empty snapshot (the writes above filled the shared one).
    exec(QStringLiteral("delete from TBL_ASSORTIMENT"));
    const qint64 before = db.scalar(namesRead).toLongLong();
    fill(db.attachment());
    const qint64 read = db.scalar(namesRead).toLongLong() - before;
    EXPECT_EQ(snapshot(db.attachment()), expected());
    EXPECT_LT(read, 4 * (kNames + 6));
}

// The snapshot is one table for all attachments, kept by the writes themselves: after
// each write another attachment commits, this one reads the rows the lines give,
// without a rebuild; the rebuild afterwards finds nothing to change.
TEST_F(SnapshotRows, WritesKeepTheSharedSnapshotWithoutARebuild)
{
    fill(db.attachment());
    ASSERT_EQ(snapshot(db.attachment()), expected());
    const std::vector<Change> changes = {
        {"invoice lines in",
         {QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, FABR_NAME_ID, QNT, PRICE_DISTR, PRICE_ROZN, EAN13,"
                         " SERIES_TOVAR, GDATE, GNVLS) values (7, 1, 1, 2, 4, 5, 6, '4609876543210', 'Н7', date '2028-02-02', 1)"),
          QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, FABR_NAME_ID, QNT, PRICE_ROZN)"
                         " values (8, 1, 3, 1, 1, 9)")}},
        {"a line in without a name", {QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, QNT) values (9, 1, 77, 1)")}},
        {"a sale's reservation",
         {QStringLiteral("insert into TBL_CHECK (ID, STATE_CHECK) values (500, 1)"),
          QStringLiteral("insert into TBL_CHECK_LINES (CHECK_ID, PRIHOD_DOC_TOVAR, PRICE_SALE, QNT_SALE) values (500, 1, 12, 2)")}},
        {"the sale closed", {QStringLiteral("update TBL_CHECK set STATE_CHECK = 3, DT_CHECK = current_timestamp where ID = 500")}},
        {"a line sold out in parts, half a part left",
         {QStringLiteral("update TBL_PRIHOD_DOC_LINES set FASOVKA = 10 where ID = 6"),
          QStringLiteral("update TBL_PRIHOD_DOC_LINES set QNT_BALANCE = 0.0500 where ID = 6")}},
        {"a line reserved whole",
         {QStringLiteral("insert into TBL_CHECK (ID, STATE_CHECK) values (501, 1)"),
          QStringLiteral("insert into TBL_CHECK_LINES (CHECK_ID, PRIHOD_DOC_TOVAR, PRICE_SALE, QNT_SALE) values (501, 2, 12, 5)")}},
        {"the reservation gone with its receipt", {QStringLiteral("delete from TBL_CHECK where ID = 501")}},
        {"a line gone out of stock", {QStringLiteral("update TBL_PRIHOD_DOC_LINES set QNT_BALANCE = 0 where ID = 3")}},
        {"a line back in stock", {QStringLiteral("update TBL_PRIHOD_DOC_LINES set QNT_BALANCE = 2 where ID = 3")}},
        {"a price change", {QStringLiteral("update TBL_PRIHOD_DOC_LINES set PRICE_ROZN = 99, PRICE_DISTR = 77 where ID = 1")}},
        {"a barcode, series, date and mark",
         {QStringLiteral("update TBL_PRIHOD_DOC_LINES set EAN13 = '4601234567893', SERIES_TOVAR = 'Н', GDATE = date '2030-05-05', GNVLS = 1 where ID = 4")}},
        {"a trade name renamed", {QStringLiteral("update TBL_TRADE_NAME set TRADE_NAME = 'Анальгин-У' where SERVER_ID = 1")}},
        {"an MNN found", {QStringLiteral("update TBL_TRADE_NAME set MNN_NAME = 'Ацетилсалициловая кислота' where SERVER_ID = 2")}},
        {"a maker renamed", {QStringLiteral("update TBL_FABR_NAME set FABR_NAME = 'Фармстандарт-Т' where SERVER_ID = 1")}},
        {"a duplicate name with a higher id", {QStringLiteral("insert into TBL_TRADE_NAME (ID, SERVER_ID, TRADE_NAME) values (6000, 1, 'Позже')")}},
        {"a duplicate name with a lower id", {QStringLiteral("insert into TBL_TRADE_NAME (ID, SERVER_ID, TRADE_NAME) values (4000, 1, 'Раньше')")}},
        {"a duplicate maker with a lower id", {QStringLiteral("insert into TBL_FABR_NAME (ID, SERVER_ID, FABR_NAME) values (4000, 2, 'Раньше')")}},
        {"the lowest of a duplicate name renamed", {QStringLiteral("update TBL_TRADE_NAME set TRADE_NAME = 'Первый-2' where ID = 5003")}},
        {"the lowest of a duplicate name gone", {QStringLiteral("delete from TBL_TRADE_NAME where ID = 5003")}},
        {"a name moved to another catalogue id", {QStringLiteral("update TBL_TRADE_NAME set SERVER_ID = 3 where ID = 4000")}},
        {"the last name of a catalogue id gone", {QStringLiteral("delete from TBL_TRADE_NAME where SERVER_ID = 2")}},
        {"a name a line points to made", {QStringLiteral("insert into TBL_TRADE_NAME (ID, SERVER_ID, TRADE_NAME) values (5077, 77, 'Новое')")}},
        {"a line moved to another name", {QStringLiteral("update TBL_PRIHOD_DOC_LINES set TRADE_NAME_ID = 1, FABR_NAME_ID = 2 where ID = 5")}},
        {"a line deleted", {QStringLiteral("delete from TBL_PRIHOD_DOC_LINES where ID = 4")}},
        {"a balance set by hand", {QStringLiteral("update TBL_PRIHOD_DOC_LINES set QNT_BALANCE = QNT_BALANCE + 1 where ID = 7")}},
        {"the recount", {QStringLiteral("select count(*) from RECALC_BALANCE")}},
    };
    for (const auto &change : changes) {
        SCOPED_TRACE(change.what);
        dbtest::execute(*other, change.statements);
        EXPECT_EQ(snapshot(db.attachment()), expected());
        EXPECT_EQ(snapshot(*other), expected());
    }

    const QString versions = QStringLiteral("select ID, RDB$RECORD_VERSION from TBL_ASSORTIMENT order by ID");
    const QList<QVariantList> kept = db.rows(versions);
    fill(*other);
    EXPECT_EQ(db.rows(versions), kept);
}

// Two workstations selling from one stock line, in both orders: the second waits for
// the first, then both sales are in the line and in the snapshot row.
TEST_F(SnapshotRows, TwoSalesOfOneLineBothReachTheSnapshot)
{
    exec(QStringLiteral("insert into TBL_CHECK (ID, STATE_CHECK) values (501, 1)"));
    exec(QStringLiteral("insert into TBL_CHECK (ID, STATE_CHECK) values (502, 1)"));
    const auto sell = [](fb::Attachment &attachment, fb::Transaction &tr, int receipt) {
        fb::Statement add(attachment, tr,
                          QStringLiteral("insert into TBL_CHECK_LINES (CHECK_ID, PRIHOD_DOC_TOVAR, PRICE_SALE, QNT_SALE) values (%1, 1, 12, 1)").arg(receipt));
        add.execute();
    };
    for (const bool otherFirst : {false, true}) {
        SCOPED_TRACE(otherFirst ? "the other attachment first" : "this attachment first");
        exec(QStringLiteral("update TBL_PRIHOD_DOC_LINES set QNT_BALANCE = 5, QNT_RESERVED = 0 where ID = 1"));
        fb::Attachment &first = otherFirst ? *other : db.attachment();
        fb::Attachment &second = otherFirst ? db.attachment() : *other;
        fb::Transaction firstTr(first);
        sell(first, firstTr, 501);
        {
            fb::Transaction waiting(second, fb::TransactionOptions{.lockTimeoutSeconds = 1});
            EXPECT_ANY_THROW(sell(second, waiting, 502));
            waiting.rollback();
        }
        firstTr.commit();
        fb::Transaction secondTr(second);
        sell(second, secondTr, 502);
        secondTr.commit();
        EXPECT_EQ(text(QStringLiteral("select QNT_BALANCE || '/' || QNT_RESERVED from TBL_PRIHOD_DOC_LINES where ID = 1")), "3.0000/2.0000");
        EXPECT_EQ(text(QStringLiteral("select QNT_BALANCE from TBL_ASSORTIMENT where ID = 1")), "3.0000");
        EXPECT_EQ(snapshot(db.attachment()), expected());
        exec(QStringLiteral("delete from TBL_CHECK_LINES"));
    }
}
