/*
 * Drives the webservice request functions against the fake web service and checks what reached it:
 * the exact target with its escaped query, the method, the multipart parts of uploads and the
 * first line of each answer. The fixture starts the fake, points the service address at it and
 * clears the address after each test. last() reads the most recent recorded request. The final
 * test switches each route in turn to a 404, a stall and a dropped connection, and expects every
 * call to report failure.
 */
#include "tests/fakes/webservice/FakeWebService.h"
#include "tests/fakes/webservice/FakeZip.h"
#include "data/net/NetTimeouts.h"
#include "data/net/UnzipEntry.h"
#include "data/net/WebServiceAddress.h"
#include "data/webservice/WebServiceRequests.h"
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using fakews::FakeWebService;

namespace {
struct WebService : ::testing::Test
{
    FakeWebService service;
    void SetUp() override
    {
        ASSERT_TRUE(service.listen());
        net::setWebServiceAddress(service.address());
    }
    void TearDown() override { net::setWebServiceAddress({}); }
    // Returns the final recorded request, so it presumes at least one request has reached the
    // fake.
    const fakews::RecordedRequest &last() const { return service.requests().last(); }
};
}

// The client writes escaped letters and digits back as themselves, which the
// service decodes alike.
TEST_F(WebService, GetRequestsCarryTheirQueries)
{
    // Each case pairs a call with the target it must send and the first line the fake answers it
    // with.
    const struct
    {
        std::function<std::optional<QStringList>()> call;
        QByteArray target;
        QString firstLine;
    } cases[] = {
        {[] { return webservice::GetListByEan13("4601234567890"); }, "/client_scripts/version9/get_list_by_ean13.php?EAN13=4601234567890",
         QStringLiteral("Аспирин таб. 500мг №10|Байер|1001|501")},
        {[] { return webservice::FindTradeNameList(QStringLiteral("Ас 5")); },
         "/client_scripts/version9/find_trade_name_list.php?user_code=DESK&trade_name=%C0%F1%205", QStringLiteral("1001=Аспирин таб. 500мг №10")},
        {[] { return webservice::GetMnnByTradeName(QStringLiteral("Аспирин&x")); }, "/client_scripts/version9/get_mnn_by_tn.php?tn=%C0%F1%EF%E8%F0%E8%ED%26x",
         QStringLiteral("Ацетилсалициловая кислота")},
        {[] { return webservice::getUpdateDescriptor(); }, "/downloads/Zizudivezur/ver.ini", "LastVersion=1.0.0.2"},
    };
    // In the trade-name case the space goes out as %20. In the MNN case the & inside the name goes
    // out as %26, so it stays part of the value.
    for (const auto &c : cases) {
        const auto lines = c.call();
        ASSERT_TRUE(lines.has_value()) << c.target.constData();
        ASSERT_FALSE(lines->isEmpty());
        EXPECT_EQ(lines->first(), c.firstLine);
        // last() here is the request of the call just made.
        EXPECT_EQ(last().method, "GET");
        EXPECT_EQ(last().target, c.target);
    }
}

TEST_F(WebService, BarcodeFromInputCannotAddQueryKeys)
{
    // Only the target matters. The & and = from the barcode are escaped to %26 and %3D, so the
    // service sees one EAN13 value and no PointID key.
    webservice::GetListByEan13("46&PointID=1");
    EXPECT_EQ(last().target, "/client_scripts/version9/get_list_by_ean13.php?EAN13=46%26PointID%3D1");
}

TEST_F(WebService, ArchivesHoldTheirEntries)
{
    // LoadEtalonNames answers the raw archive; unpacking is left to UnzipEntry.
    const auto catalogue = webservice::LoadEtalonNames();
    ASSERT_TRUE(catalogue.has_value());
    QByteArray xml;
    ASSERT_TRUE(UnzipEntry(*catalogue, xml, "etalon_names.xml"));
    EXPECT_TRUE(xml.contains("<TRADE_NAME_ID>1001</TRADE_NAME_ID>"));
    EXPECT_EQ(last().target, "/client_scripts/version9/zizudivezur_load_etalon_names.php");

    const auto update = webservice::getUpdateArchive();
    ASSERT_TRUE(update.has_value());
    QByteArray program;
    ASSERT_TRUE(UnzipEntry(*update, program, "KvironDesk.exe"));
    // The update archive must be over 10000 bytes; the unpacked executable itself is not compared.
    EXPECT_GT(update->size(), 10000);
    EXPECT_EQ(last().target, "/downloads/Zizudivezur/KvironDesk.zip");
}

TEST_F(WebService, NonZipArchiveIsAReplyThatDoesNotUnpack)
{
    // The fake answers this script with a body that is not a zip.
    service.setNonZipBody(FakeWebService::scriptPath("zizudivezur_load_etalon_names.php"));
    const auto catalogue = webservice::LoadEtalonNames();
    // The download still succeeds with whatever bytes came back; only unpacking them fails with
    // ZipError.
    ASSERT_TRUE(catalogue.has_value());
    QByteArray xml;
    EXPECT_THROW(UnzipEntry(*catalogue, xml, "etalon_names.xml"), sys::ZipError);
}

TEST_F(WebService, NameListsPostedAsNamesTxt)
{
    const QByteArray known = webservice::nameListText({QStringLiteral("Аспирин таб. 500мг №10"), QStringLiteral("Анальгин таб. 500мг №20")});
    // A list the fake knows answers "0", and an unknown one answers "1".
    EXPECT_EQ(webservice::CheckListNames(known), QStringList{"0"});
    // The list goes out as the first part: a file part named TradeNameList with filename names.txt
    // and the octet-string type, carrying the bytes of nameListText unchanged.
    EXPECT_EQ(fakews::multipartParts(last()).first().headers, "content-disposition: form-data; name=\"TradeNameList\"; filename=\"names.txt\"\r\n"
                                                              "Content-Type: Application/octet-string");
    EXPECT_EQ(fakews::multipartParts(last()).first().content, known);
    EXPECT_EQ(webservice::CheckListNames(webservice::nameListText({"???"})), QStringList{"1"});
    EXPECT_EQ(webservice::GetTradeNameListId(known), QStringList({"1001", "1003"}));
    EXPECT_EQ(last().target, "/client_scripts/version9/get_trade_name_list_id.php");
    // An empty name is still sent as its own line and gets its own answer, "0" after the "501" of
    // the known manufacturer.
    EXPECT_EQ(webservice::GetFabrNameListId(webservice::nameListText({QStringLiteral("Байер"), ""})), QStringList({"501", "0"}));
    EXPECT_TRUE(fakews::multipartParts(last()).first().headers.contains("name=\"FabrNameList\""));
}

TEST_F(WebService, UploadsCarryQueryAndZippedPart)
{
    const QByteArray stock = fakews::zipOneEntry("OstatokData.txt", "1|2|3\r\n");
    // The point name's space is escaped as %20, and CompID and zipped=1 come before it in the
    // query.
    EXPECT_TRUE(webservice::SaveStockList("123456", "Apt 7", stock));
    EXPECT_EQ(last().target, "/client_scripts/version9/kvd_save_ostatki_list.php?CompID=123456&zipped=1&PointID=Apt%207");
    auto parts = fakews::multipartParts(last());
    ASSERT_EQ(parts.size(), 1);
    EXPECT_TRUE(parts[0].headers.startsWith("content-disposition: form-data; name=\"OstatokData\"; filename=\"OstatokData\""));
    EXPECT_EQ(parts[0].content, stock);

    // An empty entry still makes a single-entry archive that uploads like any other.
    const QByteArray sales = fakews::zipOneEntry("SalesData.txt", "");
    EXPECT_TRUE(webservice::SaveSalesList("123456", 0, QDate(2026, 3, 5), "A7", sales));
    // count_sales carries the 0 passed, and the date goes into data_sale as year-month-day with
    // two-digit month and day.
    EXPECT_EQ(last().target, "/client_scripts/version9/kvd_save_sales_list.php?CompID=123456&zipped=1&count_sales=0&data_sale=2026-03-05&PointID=A7");
    parts = fakews::multipartParts(last());
    ASSERT_EQ(parts.size(), 1);
    EXPECT_TRUE(parts[0].headers.contains("name=\"SalesData\"; filename=\"SalesData\""));
    QString entry;
    // Only the entry name is checked here; the stock case above already compares the uploaded
    // bytes with those passed in.
    fakews::unzipOnlyEntry(parts[0].content, &entry);
    EXPECT_EQ(entry, "SalesData.txt");
}

TEST_F(WebService, EveryRequestFailsOnErrorPageStallAndClose)
{
    // zip is captured by reference in the two upload lambdas, so it must outlive the table.
    const QByteArray zip = fakews::zipOneEntry("x", "y");
    const struct
    {
        QString path;
        std::function<bool()> succeeded;
    } requests[] = {
        {FakeWebService::scriptPath("get_list_by_ean13.php"), [] { return webservice::GetListByEan13("1").has_value(); }},
        {FakeWebService::scriptPath("find_trade_name_list.php"), [] { return webservice::FindTradeNameList("a").has_value(); }},
        {FakeWebService::scriptPath("get_mnn_by_tn.php"), [] { return webservice::GetMnnByTradeName("a").has_value(); }},
        {FakeWebService::scriptPath("zizudivezur_load_etalon_names.php"), [] { return webservice::LoadEtalonNames().has_value(); }},
        {FakeWebService::scriptPath("check_list_names.php"), [] { return webservice::CheckListNames("a\r\n").has_value(); }},
        {FakeWebService::scriptPath("get_trade_name_list_id.php"), [] { return webservice::GetTradeNameListId("a\r\n").has_value(); }},
        {FakeWebService::scriptPath("get_fabr_name_list_id.php"), [] { return webservice::GetFabrNameListId("a\r\n").has_value(); }},
        {FakeWebService::scriptPath("kvd_save_ostatki_list.php"), [&] { return webservice::SaveStockList("1", "2", zip); }},
        {FakeWebService::scriptPath("kvd_save_sales_list.php"), [&] { return webservice::SaveSalesList("1", 0, QDate(2026, 1, 2), "2", zip); }},
        {"/downloads/Zizudivezur/ver.ini", [] { return webservice::getUpdateDescriptor().has_value(); }},
        {"/downloads/Zizudivezur/KvironDesk.zip", [] { return webservice::getUpdateArchive().has_value(); }},
    };
    // Each request is tried four ways, with routes reset in between so one failure mode does not
    // carry into the next.
    for (const auto &r : requests) {
        service.resetRoutes();
        // The plain route must succeed first, so the later failures come from the route change and
        // not from the request itself.
        EXPECT_TRUE(r.succeeded()) << r.path.toStdString();
        service.setStatus(r.path, 404);
        EXPECT_FALSE(r.succeeded()) << "404 " << r.path.toStdString();
        service.resetRoutes();
        service.setStall(r.path, -1);
        {
            // The cap lasts only for this block, so the stalled call gives up after 250 ms while
            // the other calls keep their own timeouts.
            net::ScopedTimeoutCap cap(250ms);
            EXPECT_FALSE(r.succeeded()) << "stall " << r.path.toStdString();
        }
        service.resetRoutes();
        // A connection dropped with no reply must also count as failure, not as an empty success.
        service.setCloseWithoutReply(r.path);
        EXPECT_FALSE(r.succeeded()) << "close " << r.path.toStdString();
    }
}
