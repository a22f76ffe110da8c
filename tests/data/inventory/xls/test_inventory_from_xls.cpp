/*
 * Tests the spreadsheet inventory import end to end. Each test writes an .xls with XlsWriter, runs
 * the loader against the fixture's database and fake service, then checks sheet rows, catalogue
 * names, the multipart posts the fake received and the progress reported. The loader posts the
 * trade names to a check script, then asks for trade-name ids and maker ids. A reply it cannot use
 * makes it return false with no sheet rows, while a value the database refuses is thrown to the
 * caller. Unreadable files are refused with SpreadsheetError before anything is posted.
 */
#include "tests/data/inventory/xls/ImportFixture.h"

#include "data/inventory/xls/InventoryFromXls.h"
#include "data/net/NetTimeouts.h"
#include "data/webservice/WebServiceRequests.h"
#include "platform/db/Error.h"
#include "platform/sys/CodePage.h"

#include <QElapsedTimer>

using namespace std::chrono_literals;
using xlstest::Blank;
using xlstest::Number;
using xlstest::Rk;
using xlstest::XlsWriter;

namespace {

class XlsImport : public XlsImportFixture
{
protected:
    // Rows go through trInv, which the fixture's sheet readers commit before querying.
    bool load(const QString &path, IOpeningProgress *progress = nullptr) { return xls::LoadInventoryFromXLS(db.attachment(), trInv, tr, path, progress); }
    // The "names.txt" part of the one request to `script`.
    QByteArray postedList(const char *script, QByteArray *partHeaders = nullptr)
    {
        // Records a failure unless exactly one request with exactly one multipart part reached the
        // script, and then returns empty bytes so the caller's comparison fails too instead of
        // crashing.
        const auto requests = service.requestsTo(fakews::FakeWebService::scriptPath(QString::fromLatin1(script)));
        EXPECT_EQ(requests.size(), 1) << script;
        if (requests.isEmpty())
            return {};
        const auto parts = fakews::multipartParts(requests.first());
        EXPECT_EQ(parts.size(), 1) << script;
        if (parts.isEmpty())
            return {};
        if (partHeaders)
            *partHeaders = parts.first().headers;
        return parts.first().content;
    }
    // Header in row 0 with TRADE_NAME in column C; makers in A; no REAL_BALANCE column.
    static XlsWriter typicalList()
    {
        XlsWriter w;
        w.addRow(0, {QStringLiteral("FABR_NAME"), QStringLiteral("NOTE"), QStringLiteral("TRADE_NAME"), QStringLiteral("CUR_BALANCE"),
                     QStringLiteral("PRICE_DISTRIB"), QStringLiteral("PRICE_ROZN"), QStringLiteral("SERIES_TOVAR"), QStringLiteral("GDATE"),
                     QStringLiteral("EAN13")});
        // The barcode is a Number cell, and the sheet receives it as plain digits without exponent
        // or decimals.
        w.addRow(1, {QStringLiteral("Байер"), QStringLiteral("x"), QStringLiteral("Аспирин таб. №10"), Number{2.5}, Number{10.25}, Number{12.4},
                     QStringLiteral("A12"), QDate(2027, 3, 31), Number{4601234567893.0}});
        // Quotes and an apostrophe become backquotes; a decimal comma in text.
        w.addRow(2, {QStringLiteral("Завод \"Йод\""), Blank{}, QStringLiteral("Бинт 'Стерильный\""), Rk{3}, QStringLiteral("7,5"), Blank{}, Blank{},
                     QStringLiteral("15.01.2028"), QStringLiteral("0460123456")});
        // No maker, every value empty.
        w.addRow(3, {Blank{}, Blank{}, QStringLiteral("Йод р-р 5%"), Blank{}, Blank{}, Blank{}, Blank{}, Blank{}, Blank{}});
        // The first empty trade name ends the list.
        w.addRow(5, {QStringLiteral("Байер"), Blank{}, QStringLiteral("Аспирин таб. №10"), Number{9}});
        return w;
    }
};

}

TEST_F(XlsImport, RowsGoOnTheSheetWithTheirIdsAndNames)
{
    RecordingProgress progress;
    ASSERT_TRUE(load(save(typicalList()), &progress));
    // With no REAL_BALANCE column the counted balance copies CUR_BALANCE, so 2.5 gives 2.5000
    // twice. In row 3 blank balances become 0.0000, blank prices NULL ('-') and blank text cells
    // empty strings, and a missing maker gives id 0. Text '7,5' becomes 7.50 and '15.01.2028'
    // becomes 2028-01-15.
    EXPECT_EQ(sheet(), QStringLiteral("1001|501|2.5000|2.5000|10.25|12.40|A12|2027-03-31|4601234567893|- ; "
                                      "1002|502|3.0000|3.0000|7.50|-||2028-01-15|0460123456|- ; "
                                      "1003|0|0.0000|0.0000|-|-||-||-"));
    EXPECT_EQ(tradeName(1002), QStringLiteral("Бинт `Стерильный`"));
    EXPECT_EQ(fabrName(502), QStringLiteral("Завод `Йод`"));
    // Id 0 stands for no maker, so no catalogue row is made for it.
    EXPECT_EQ(integer(QStringLiteral("select count(*) from TBL_FABR_NAME where SERVER_ID = 0")), 0);

    // The three posts, byte for byte.
    const QByteArray trades = sys::toWindows1251(QStringLiteral("Аспирин таб. №10\r\nБинт `Стерильный`\r\nЙод р-р 5%\r\n"));
    const QByteArray makers = sys::toWindows1251(QStringLiteral("Байер\r\nЗавод `Йод`\r\n\r\n"));
    QByteArray headers;
    // The same trade list goes to the check script and to the id script.
    EXPECT_EQ(postedList("check_list_names.php", &headers), trades);
    EXPECT_TRUE(headers.contains("name=\"TradeNameList\"; filename=\"names.txt\"")) << headers.constData();
    EXPECT_EQ(postedList("get_trade_name_list_id.php", &headers), trades);
    EXPECT_TRUE(headers.contains("name=\"TradeNameList\"; filename=\"names.txt\"")) << headers.constData();
    EXPECT_EQ(postedList("get_fabr_name_list_id.php", &headers), makers);
    EXPECT_TRUE(headers.contains("name=\"FabrNameList\"; filename=\"names.txt\"")) << headers.constData();

    // One step per loaded row: maximum and final position are both 3. Each label numbers the row
    // one-based, so sheet rows 1 to 3 show as 2 to 4.
    EXPECT_EQ(progress.maximum, 3);
    EXPECT_EQ(progress.position, 3);
    EXPECT_EQ(progress.labels, (QStringList{QStringLiteral("Загрузка строки 2"), QStringLiteral("Загрузка строки 3"), QStringLiteral("Загрузка строки 4")}));
}

TEST_F(XlsImport, BothBalancesAndNoMakerColumn)
{
    XlsWriter w;
    // With REAL_BALANCE present each balance comes from its own column: row 1 gives book 4.0000
    // and counted 1.0000, and row 2's blank CUR_BALANCE gives 0.0000 beside 0.1250.
    w.addRow(0, {QStringLiteral("REAL_BALANCE"), QStringLiteral("CUR_BALANCE"), QStringLiteral("TRADE_NAME")});
    w.addRow(1, {Number{1}, Number{4}, QStringLiteral("Аспирин таб. №10")});
    w.addRow(2, {Number{0.125}, Blank{}, QStringLiteral("Йод р-р 5%")});
    ASSERT_TRUE(load(save(w)));
    EXPECT_EQ(sheet(), QStringLiteral("1001|0|4.0000|1.0000|-|-|-|-|-|- ; 1003|0|0.0000|0.1250|-|-|-|-|-|-"));
    // Without a maker column the maker list is still posted, with one empty line per row.
    EXPECT_EQ(postedList("get_fabr_name_list_id.php"), QByteArray("\r\n\r\n"));
}

// The rightmost header cell of a name wins.
TEST_F(XlsImport, RightmostHeaderWins)
{
    XlsWriter w;
    // Column 2's CUR_BALANCE (2) wins over column 0's (1) and, with no REAL_BALANCE, fills both
    // balances. Row 1's name comes from column 1.
    w.addRow(0, {QStringLiteral("CUR_BALANCE"), QStringLiteral("TRADE_NAME"), QStringLiteral("CUR_BALANCE")});
    w.addRow(1, {Number{1}, QStringLiteral("Аспирин таб. №10"), Number{2}});
    w.add(0, 60, QStringLiteral("TRADE_NAME")); // beyond the name columns searched
    w.add(1, 60, QStringLiteral("Бинт"));
    ASSERT_TRUE(load(save(w)));
    EXPECT_EQ(sheet(), QStringLiteral("1001|0|2.0000|2.0000|-|-|-|-|-|-"));
}

TEST_F(XlsImport, HeaderOnlyListLoadsNoRows)
{
    XlsWriter w;
    w.addRow(0, {QStringLiteral("TRADE_NAME"), QStringLiteral("CUR_BALANCE")});
    // Row 2 is never reached because row 1 has no trade name.
    w.addRow(2, {QStringLiteral("Аспирин таб. №10"), Number{1}}); // after the empty row 1
    ASSERT_TRUE(load(save(w)));
    EXPECT_EQ(sheetRows(), 0);
    // The check script is still called once, with an empty body.
    EXPECT_EQ(postedList("check_list_names.php"), QByteArray());
}

// Files that are no stock list are refused at once with a message; nothing is posted.
TEST_F(XlsImport, FilesThatAreNoStockListAreRefused)
{
    XlsWriter lowerCase;
    // The header match is case-sensitive and only row 0 is searched, as the last two cases show.
    lowerCase.addRow(0, {QStringLiteral("trade_name")});
    lowerCase.addRow(1, {QStringLiteral("Аспирин таб. №10")});
    XlsWriter laterRow;
    laterRow.addRow(0, {QStringLiteral("Остатки на 01.12")});
    laterRow.addRow(1, {QStringLiteral("TRADE_NAME")});
    laterRow.addRow(2, {QStringLiteral("Аспирин таб. №10")});
    // Each case gives a fragment of the message it expects. The damaged file is a valid workbook
    // cut to 1100 bytes, and its message is only expected to contain '.xls'.
    const struct
    {
        const char *what;
        QString path;
        const char *message;
    } cases[] = {
        {"missing", files.filePath(QStringLiteral("none.xls")), "не найден"},
        {"not a workbook", saveBytes("TRADE_NAME;CUR_BALANCE\r\n", QStringLiteral("list.csv")), "не является книгой Excel"},
        {"damaged", saveBytes(lowerCase.fileBytes().left(1100), QStringLiteral("cut.xls")), ".xls"},
        {"header in other case", save(lowerCase, QStringLiteral("lower.xls")), "нет заголовка столбца TRADE_NAME"},
        {"header not in the first row", save(laterRow, QStringLiteral("later.xls")), "нет заголовка столбца TRADE_NAME"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            // load must throw; returning either true or false counts as a failure.
            load(c.path);
            ADD_FAILURE() << "loaded";
        } catch (const xls::SpreadsheetError &error) {
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.message))) << error.what();
        }
    }
    // No case reached the fake, so file checks come before the first post.
    EXPECT_TRUE(service.requests().isEmpty());
    EXPECT_EQ(sheetRows(), 0);
}

// Names the service does not know yet, and id replies that cannot be matched to the
// rows, give false with nothing written.
TEST_F(XlsImport, UnconfirmedNamesOrBadIdRepliesWriteNothing)
{
    const QString check = fakews::FakeWebService::scriptPath(QStringLiteral("check_list_names.php"));
    const QString tradeIds = fakews::FakeWebService::scriptPath(QStringLiteral("get_trade_name_list_id.php"));
    const QString fabrIds = fakews::FakeWebService::scriptPath(QStringLiteral("get_fabr_name_list_id.php"));
    // Each case replaces one route's reply while the others answer from the name lists. A check
    // reply is accepted only when its first line, trimmed, is 0, whatever follows. A count of
    // still-missing names, a word, an empty body or a non-200 status refuses. Id replies need one
    // number per posted name, so two ids for three names, a non-number or a 404 refuse.
    const struct
    {
        const char *what;
        QString route;
        fakews::RouteReply reply;
        bool loads;
    } cases[] = {
        {"zero with blanks", check, {200, "  0 \r\nignored\r\n"}, true},
        {"names missing", check, {200, "2\r\n"}, false},
        {"a word", check, {200, "ok\r\n"}, false},
        {"empty check reply", check, {200, ""}, false},
        {"check fails", check, {500, "0\r\n"}, false},
        {"short trade-name ids", tradeIds, {200, "1001\r\n1002\r\n"}, false},
        {"trade-name id not a number", tradeIds, {200, "1001\r\nx\r\n1003\r\n"}, false},
        {"trade-name ids fail", tradeIds, {404, ""}, false},
        {"short maker ids", fabrIds, {200, "501\r\n"}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Routes are reset on every pass so only this case's reply differs.
        service.resetRoutes();
        service.setReply(c.route, c.reply);
        EXPECT_EQ(load(save(typicalList())), c.loads);
        EXPECT_EQ(sheetRows(), c.loads ? 3 : 0);
        // Empties the sheet so the next case's count starts from 0.
        exec(QStringLiteral("delete from TBL_INVENTARIZATION"));
    }
}

// A row whose trade name the service gives no id (0 or less) is left out.
TEST_F(XlsImport, RowsWithoutATradeNameIdAreSkipped)
{
    XlsWriter w;
    w.addRow(0, {QStringLiteral("TRADE_NAME"), QStringLiteral("CUR_BALANCE")});
    w.addRow(1, {QStringLiteral("Снятый с учёта"), Number{1}});
    w.addRow(2, {QStringLiteral("Йод р-р 5%"), Number{2}});
    ASSERT_TRUE(load(save(w)));
    // Only the row with id 1003 remains.
    EXPECT_EQ(sheet(), QStringLiteral("1003|0|2.0000|2.0000|-|-|-|-|-|-"));
    // The skipped row's name is not added to the catalogue either.
    EXPECT_EQ(integer(QStringLiteral("select count(*) from TBL_TRADE_NAME where SERVER_ID <= 0 and TRADE_NAME = 'Снятый с учёта'")), 0);
}

// A value its column refuses stops the load with the engine's error; the rows
// before it are on the sheet for the caller to roll back.
TEST_F(XlsImport, ValueTheColumnRefusesReachesTheCaller)
{
    XlsWriter w;
    w.addRow(0, {QStringLiteral("TRADE_NAME"), QStringLiteral("GDATE")});
    w.addRow(1, {QStringLiteral("Аспирин таб. №10"), QDate(2027, 1, 1)});
    w.addRow(2, {QStringLiteral("Йод р-р 5%"), QStringLiteral("31/13/2027")});
    // Month 13 in '31/13/2027' is rejected by the database, and the test sees that as an
    // fb::Error.
    EXPECT_THROW(load(save(w)), fb::Error);
    // Row 1 and its trade name were written before the failing row; sheetRows commits them here.
    EXPECT_EQ(sheetRows(), 1);
    EXPECT_EQ(tradeName(1001), QStringLiteral("Аспирин таб. №10"));
}

// A dead or stalled service gives false within the exchange's time-out.
TEST_F(XlsImport, DeadOrSlowServiceGivesFalseInBoundedTime)
{
    const QString path = save(typicalList());
    // Caps the network time-outs at 500 ms for this test so a stalled reply fails fast; the 5000
    // ms bound below leaves slack.
    const net::ScopedTimeoutCap cap(500ms);
    const QString check = fakews::FakeWebService::scriptPath(QStringLiteral("check_list_names.php"));
    const QString fabrIds = fakews::FakeWebService::scriptPath(QStringLiteral("get_fabr_name_list_id.php"));
    // Stalling the first post or the maker-id post both end with no sheet rows, so no row is
    // written before the last reply.
    for (const QString &route : {check, fabrIds}) {
        SCOPED_TRACE(route.toStdString());
        service.resetRoutes();
        service.setStall(route, -1);
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(load(path));
        EXPECT_LT(timer.elapsed(), 5000);
        EXPECT_EQ(sheetRows(), 0);
    }
    service.resetRoutes();
    // A connection closed with no reply, and an address on local port 1 where the fake is not
    // listening, also give false.
    service.setCloseWithoutReply(check);
    EXPECT_FALSE(load(path));
    net::setWebServiceAddress(QStringLiteral("127.0.0.1:1"));
    EXPECT_FALSE(load(path));
    EXPECT_EQ(sheetRows(), 0);
}
