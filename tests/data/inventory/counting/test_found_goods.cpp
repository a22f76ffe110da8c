/*
 * Tests how a scanned barcode is turned into a goods name, and how a found item is written into
 * the counting sheet. SetUp starts a fake web service, points the web service address at it, and
 * seeds two stock lines that share one barcode. resolve() drives resolveBarcode with a chooser
 * lambda that records the offered variants and then picks one by index or cancels. The tests check
 * the lookup order, how broken replies are handled, the batch list from loadBatches, and how
 * applyFoundEntry updates rows, adds rows and creates local names. TearDown clears the address
 * after each test.
 */
#include "tests/data/inventory/counting/CountingFixture.h"
#include "tests/fakes/webservice/FakeWebService.h"
#include "data/inventory/counting/FoundGoods.h"
#include "data/net/NetTimeouts.h"
#include "data/net/WebServiceAddress.h"
#include "data/webservice/BarcodeVariants.h"
#include "platform/sys/CodePage.h"

#include <gtest/gtest.h>

using namespace counting;
using namespace std::chrono_literals;
using countingtest::CountingDatabase;
using stocktest::StockLineSeed;

namespace {

// Route on the fake service that the barcode lookup requests; reply() and every request count in
// these tests use it.
const QString kEanScript = fakews::FakeWebService::scriptPath(QStringLiteral("get_list_by_ean13.php"));

class FoundGoodsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The address must point at the fake before any resolve reaches the web service step;
        // ASSERT_TRUE ends the test if the fake cannot listen.
        ASSERT_TRUE(service.listen());
        net::setWebServiceAddress(service.address());
        StockLineSeed a;
        a.id = 10;
        a.tradeName = QStringLiteral("Аспирин 100мг");
        a.ean13 = QStringLiteral("4600000000015");
        a.qntBalance = 4;
        // b starts as a copy of a, so both lines share the trade name and barcode and differ only
        // in id and balance.
        StockLineSeed b = a;
        b.id = 11; // a second batch of the same goods
        b.qntBalance = 2;
        db.addStockLines({a, b});
        stocktest::StockDatabase::exec(db.attachment(), QStringLiteral("update TBL_PRIHOD_DOC_LINES set GDATE = '2027-05-01' where ID = 11"));
    }
    void TearDown() override { net::setWebServiceAddress({}); }

    // Returns what resolveBarcode found and sets source through the pointer. The chooser stores
    // the list in offered. A negative pick returns nullopt, as a cancelled dialog would. Any other
    // pick goes through QList::value, which gives a default-constructed variant for an index out
    // of range.
    FoundName resolve(const QString &ean, NameSource &source, int pick = 0)
    {
        return resolveBarcode(
            db.attachment(), db.tr(), ean, webservice::LoadVariantsByBarcode,
            [&](const QList<webservice::EanVariant> &v) -> std::optional<webservice::EanVariant> {
                offered = v;
                if (pick < 0)
                    return std::nullopt;
                return v.value(pick);
            },
            &source);
    }

    // The body is encoded with sys::toWindows1251 before it is served. The status defaults to 200.
    void reply(const QString &body, int status = 200) { service.setReply(kEanScript, fakews::RouteReply{status, sys::toWindows1251(body)}); }

    fakews::FakeWebService service;
    CountingDatabase db;
    // The last variant list the chooser received; tests clear it to show that no choice was
    // offered.
    QList<webservice::EanVariant> offered;
};

}

TEST_F(FoundGoodsTest, BarcodeResolvedByCatalogueThenStockLinesThenWebService)
{
    // This barcode exists only in the catalogue, so the first step answers with the catalogue's
    // ids 700 and 70.
    db.addEtalon(QStringLiteral("4600000000055"), QStringLiteral("Эталонный"), 700, QStringLiteral("Завод Э"), 70);
    NameSource source{};
    FoundName n = resolve(QStringLiteral("4600000000055"), source);
    EXPECT_EQ(source, NameSource::Catalogue);
    EXPECT_EQ(n.tradeName, QStringLiteral("Эталонный"));
    EXPECT_EQ(n.tradeNameId, 700);
    EXPECT_EQ(n.fabrNameId, 70);

    n = resolve(QStringLiteral("4600000000015"), source);
    EXPECT_EQ(source, NameSource::StockLine);
    EXPECT_EQ(n.tradeName, QStringLiteral("Аспирин 100мг"));
    EXPECT_TRUE(service.requestsTo(kEanScript).isEmpty());

    // The web service: the chosen variant is stored locally, names cut to the columns.
    const QString longTrade = QString(300, QChar(u'т'));
    const QString longFabr = QString(200, QChar(u'з'));
    // Three reply lines: a short valid one, one with long names and ids 901/91, and one whose
    // fabricator id is 0. The parser drops the last, so two variants are offered and pick 1
    // selects the long one. The stored names are cut to 250 and 150 characters.
    reply(QStringLiteral("Первый|Завод 1|900|90\r\n") + longTrade + QStringLiteral("|") + longFabr + QStringLiteral("|901|91\r\nБез завода|X|902|0\r\n"));
    n = resolve(QStringLiteral("4600000000099"), source, 1);
    EXPECT_EQ(source, NameSource::WebService);
    ASSERT_EQ(offered.size(), 2);
    EXPECT_EQ(n.tradeNameId, 901);
    EXPECT_EQ(n.tradeName.size(), 250);
    EXPECT_EQ(db.scalar(QStringLiteral("select TRADE_NAME from TBL_TRADE_NAME where SERVER_ID = 901")).toString(), longTrade.left(250));
    EXPECT_EQ(db.scalar(QStringLiteral("select FABR_NAME from TBL_FABR_NAME where SERVER_ID = 91")).toString(), longFabr.left(150));
    // Exactly one request was made, by the web service resolution alone.
    ASSERT_EQ(service.requestsTo(kEanScript).size(), 1);

    // Cancel in the variants dialog: no name.
    n = resolve(QStringLiteral("4600000000099"), source, -1);
    EXPECT_EQ(source, NameSource::None);
    EXPECT_TRUE(n.tradeName.isEmpty());
    EXPECT_EQ(n.tradeNameId, 0);
}

TEST_F(FoundGoodsTest, BrokenWebServiceGivesNoVariants)
{
    // Caps the network timeouts for this test so the stall case ends within the cap.
    const net::ScopedTimeoutCap cap(400ms);
    struct Case
    {
        const char *what;
        std::function<void()> arrange;
    };
    // The first case serves a line that looks like a valid variant with status 500, so a rejection
    // here must come from the status and not from the body.
    const Case cases[] = {
        {"error page", [&] { reply(QStringLiteral("<html>Первый|Завод|900|90</html>"), 500); }},
        {"html page", [&] { reply(QStringLiteral("<html><body>Not found</body></html>")); }},
        {"garbage", [&] { service.setRawReply(kEanScript, QByteArray("\x01\x02|||\xff\xfe garbage", 16)); }},
        {"stall",
         [&] {
             // Clears the previous case's reply so that only the stall applies to the route.
             service.resetRoutes();
             service.setStall(kEanScript, 3000);
         }},
        {"closed",
         [&] {
             service.resetRoutes();
             service.setCloseWithoutReply(kEanScript);
         }},
    };
    // Every case must end with no source, an empty name and no call to the chooser.
    for (const Case &c : cases) {
        c.arrange();
        NameSource source{};
        offered.clear();
        const FoundName n = resolve(QStringLiteral("4600000000099"), source);
        EXPECT_EQ(source, NameSource::None) << c.what;
        EXPECT_TRUE(offered.isEmpty()) << c.what;
        EXPECT_TRUE(n.tradeName.isEmpty()) << c.what;
    }
}

TEST_F(FoundGoodsTest, BatchListStartsWithTheNewBatch)
{
    FoundName name{QStringLiteral("Аспирин"), 1, QStringLiteral("Завод"), 1};
    // Passes both a barcode and a name that both match the seeded lines.
    const QList<Batch> batches = loadBatches(db.attachment(), db.tr(), QStringLiteral("4600000000015"), name);
    ASSERT_EQ(batches.size(), 3); // each stock line once, though it matches barcode and name
    // The first entry is a new batch: stock line id 0, today's date, fasovka 1 and the name that
    // was passed in. The stock lines follow in id order.
    EXPECT_EQ(batches[0].prihodLineId, 0);
    EXPECT_EQ(batches[0].dataDoc, QDate::currentDate());
    EXPECT_EQ(batches[0].fasovka, 1);
    EXPECT_EQ(batches[0].tradeName, QStringLiteral("Аспирин"));
    EXPECT_EQ(batches[1].prihodLineId, 10);
    EXPECT_EQ(batches[2].prihodLineId, 11);
    EXPECT_EQ(batches[2].gdate, QStringLiteral("01.05.2027"));
    // With an empty barcode and the name "%" (ids -1), only the new batch is listed, so "%"
    // matches no stock line.
    EXPECT_EQ(loadBatches(db.attachment(), db.tr(), {}, FoundName{QStringLiteral("%"), -1, {}, -1}).size(), 1);
}

TEST_F(FoundGoodsTest, ConfirmationLandsOnTheStockLineRowOfALargeSheet)
{
    QList<StockLineSeed> many;
    for (int i = 0; i < 520; ++i) {
        StockLineSeed s;
        s.id = 1000 + i;
        s.tradeName = QStringLiteral("Товар %1").arg(i);
        many.append(s);
    }
    db.addStockLines(many);
    for (int i = 0; i < 520; ++i)
        db.addSheetRow(1000 + i);
    const qint64 rowOf11 = db.addSheetRow(11);

    FoundEntry entry;
    entry.prihodLineId = 11;
    entry.countedQuantity = 3;
    entry.priceRozn = QStringLiteral("100");
    qint64 id = 0;
    // The stock line already has a row, so that row is updated and its id is reported through the
    // pointer.
    EXPECT_EQ(applyFoundEntry(db.attachment(), db.tr(), entry, &id), FoundOutcome::Updated);
    EXPECT_EQ(id, rowOf11);
    entry.countedQuantity = 2; // set, not added to
    EXPECT_EQ(applyFoundEntry(db.attachment(), db.tr(), entry), FoundOutcome::Updated);
    // A second confirmation leaves one row, and that row holds the last count.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TBL_INVENTARIZATION where PRIHOD_DOC_TOVAR = 11")).toInt(), 1);
    EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("select REAL_BALANCE from TBL_INVENTARIZATION where PRIHOD_DOC_TOVAR = 11")).toDouble(), 2);

    // A stock line without a row gets one row, then that row is updated.
    entry.prihodLineId = 10;
    entry.countedQuantity = 1.5;
    EXPECT_EQ(applyFoundEntry(db.attachment(), db.tr(), entry), FoundOutcome::Added);
    entry.countedQuantity = 4;
    EXPECT_EQ(applyFoundEntry(db.attachment(), db.tr(), entry), FoundOutcome::Updated);
    const auto rows =
        db.database().rows(QStringLiteral("select REAL_BALANCE, CUR_BALANCE, TRADE_NAME_ID, EAN13 from TBL_INVENTARIZATION where PRIHOD_DOC_TOVAR = 10"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_DOUBLE_EQ(rows[0][0].toDouble(), 4);
    EXPECT_DOUBLE_EQ(rows[0][1].toDouble(), 4); // the book quantity from the stock line
    // The barcode is copied from the stock line into the new row.
    EXPECT_EQ(rows[0][3].toString(), QStringLiteral("4600000000015"));
    EXPECT_EQ(db.sheet().size(), 522);
}

TEST_F(FoundGoodsTest, TypedNameBecomesALocalName)
{
    FoundEntry entry;
    // Ids of -1 mark a typed name that has no server id.
    entry.name = FoundName{QStringLiteral("Мазь самодельная"), -1, QStringLiteral("Аптека"), -1};
    entry.countedQuantity = 2.5;
    // "55,5" uses a decimal comma and is read as 55.5. The unreadable "x" becomes 0.
    entry.priceRozn = QStringLiteral("55,5");
    entry.priceDistrib = QStringLiteral("x");
    entry.fasovka = QStringLiteral("10");
    entry.gdate = QStringLiteral("31.12.2027");
    entry.series = QStringLiteral("S-9");
    qint64 id = 0;
    ASSERT_EQ(applyFoundEntry(db.attachment(), db.tr(), entry, &id), FoundOutcome::Added);
    const auto row =
        db.database().rows(QStringLiteral("select I.TRADE_NAME_ID, T.TRADE_NAME, T.ID, I.FABR_NAME_ID, F.FABR_NAME, F.ID, I.REAL_BALANCE, I.PRICE_ROZN,"
                                          " I.PRICE_DISTRIB, I.FASOVKA, I.GDATE, I.SERIES_TOVAR, I.CUR_BALANCE, I.EAN13"
                                          " from TBL_INVENTARIZATION I join TBL_TRADE_NAME T on T.SERVER_ID = I.TRADE_NAME_ID"
                                          " join TBL_FABR_NAME F on F.SERVER_ID = I.FABR_NAME_ID where I.ID = ")
                           + QString::number(id));
    ASSERT_EQ(row.size(), 1);
    // The new local names are joined on SERVER_ID, which holds the negated local ID. The name ids
    // in the sheet row are therefore negative.
    EXPECT_EQ(row[0][0].toInt(), -row[0][2].toInt());
    EXPECT_LT(row[0][0].toInt(), 0);
    EXPECT_EQ(row[0][1].toString(), QStringLiteral("Мазь самодельная"));
    EXPECT_EQ(row[0][3].toInt(), -row[0][5].toInt());
    EXPECT_EQ(row[0][4].toString(), QStringLiteral("Аптека"));
    EXPECT_DOUBLE_EQ(row[0][6].toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(row[0][7].toDouble(), 55.5);
    EXPECT_DOUBLE_EQ(row[0][8].toDouble(), 0);
    EXPECT_EQ(row[0][9].toInt(), 10);
    EXPECT_EQ(row[0][10].toDate(), QDate(2027, 12, 31));
    EXPECT_EQ(row[0][11].toString(), QStringLiteral("S-9"));
    // With no stock line behind the row, the book quantity is 0 and EAN13 stays NULL.
    EXPECT_DOUBLE_EQ(row[0][12].toDouble(), 0);
    EXPECT_TRUE(row[0][13].isNull());

    // The same name again (any case, blanks) is the same local name; id 0 after a failed lookup too.
    entry.name = FoundName{QStringLiteral("  МАЗЬ самодельная "), 0, {}, 0};
    entry.gdate = QStringLiteral("not a date");
    ASSERT_EQ(applyFoundEntry(db.attachment(), db.tr(), entry, &id), FoundOutcome::Added);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TBL_TRADE_NAME where TRADE_NAME = 'Мазь самодельная'")).toInt(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("select TRADE_NAME_ID from TBL_INVENTARIZATION where ID = ") + QString::number(id)).toInt(), row[0][0].toInt());
    EXPECT_TRUE(db.scalar(QStringLiteral("select GDATE from TBL_INVENTARIZATION where ID = ") + QString::number(id)).isNull());
    // An empty fabricator name with id 0 gives FABR_NAME_ID 0 and creates no local fabricator
    // name.
    EXPECT_EQ(db.scalar(QStringLiteral("select FABR_NAME_ID from TBL_INVENTARIZATION where ID = ") + QString::number(id)).toInt(), 0);

    // No name at all, or nothing counted: nothing is written.
    const int before = db.sheet().size();
    entry.name = FoundName{};
    EXPECT_EQ(applyFoundEntry(db.attachment(), db.tr(), entry), FoundOutcome::NoName);
    entry.name = FoundName{QStringLiteral("Мазь"), -1, {}, -1};
    entry.countedQuantity = 0;
    EXPECT_EQ(applyFoundEntry(db.attachment(), db.tr(), entry), FoundOutcome::Nothing);
    EXPECT_EQ(db.sheet().size(), before);
}
