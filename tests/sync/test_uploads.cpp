/*
 * Tests ExchangeUploads against the fake web service, using a template database copy seeded with
 * exchange data. SetUp points the network address at the fake service, and TearDown clears it
 * again. Each test runs one upload, and postedEntry then checks the request. It must be a single
 * POST whose content type and body equal what the net multipart helpers build. The test then
 * unzips its one entry and returns that text. The uploader reports progress through a callback
 * that appends to log.
 */
#include "tests/fakes/webservice/FakeWebService.h"
#include "tests/fakes/webservice/FakeZip.h"
#include "tests/sync/SyncFixture.h"

#include "sync/ExchangeUploads.h"
#include "data/net/Multipart.h"
#include "data/net/WebServiceAddress.h"
#include "platform/db/Transaction.h"
#include "platform/sys/CodePage.h"

#include <gtest/gtest.h>

using fakews::FakeWebService;

namespace {

class Uploads : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The service must be listening before its address is handed to the net layer.
        ASSERT_TRUE(service.listen());
        net::setWebServiceAddress(service.address());
        synctest::seedExchangeData(db);
    }
    // This keeps later tests from posting to a service that has already stopped.
    void TearDown() override { net::setWebServiceAddress({}); }

    // The one request to the script, its framing checked against the helpers' form.
    QByteArray postedEntry(const QString &script, const QString &part, const QString &entry, QByteArray *target)
    {
        const auto requests = service.requestsTo(FakeWebService::scriptPath(script));
        EXPECT_EQ(requests.size(), 1);
        if (requests.size() != 1)
            return {};
        const auto &request = requests.first();
        *target = request.target;
        EXPECT_EQ(request.method, "POST");
        const QByteArray type = request.header("Content-Type");
        // The boundary is everything after "boundary=" (9 characters) in the header.
        const QByteArray boundary = type.mid(type.indexOf("boundary=") + 9);
        const auto parts = fakews::multipartParts(request);
        EXPECT_EQ(parts.size(), 1);
        if (parts.size() != 1)
            return {};
        EXPECT_EQ(type, net::multipartContentType(boundary));
        // The body is rebuilt from the boundary, the part name (used for both names) and the
        // received content. If any byte of the framing differs, the check fails.
        EXPECT_EQ(request.body, net::multipartBody(boundary, part, part, parts.first().content));
        QString name;
        // The zip must hold one entry, whose name is returned through name.
        const QByteArray text = fakews::unzipOnlyEntry(parts.first().content, &name);
        EXPECT_EQ(name, entry);
        return text;
    }

    FakeWebService service;
    dbtest::TestDatabase db = schematest::templateCopy();
    // Members are initialised in declaration order: db, then tr on its attachment, then uploads
    // using both.
    fb::Transaction tr{db.attachment()};
    QStringList log;
    ExchangeUploads uploads{db.attachment(), tr, [this](const QString &line) { log << line; }};
    // The point name has a space and a non-ASCII letter, so the query shows it percent-encoded
    // from code-page bytes.
    const QString point = QStringLiteral("Т 1");
};

TEST_F(Uploads, StockGoesOutByteForByteOrderedById)
{
    uploads.UploadStock(QStringLiteral("12345"), point);
    QByteArray target;
    const QByteArray text = postedEntry(QStringLiteral("kvd_save_ostatki_list.php"), QStringLiteral("OstatokData"), QStringLiteral("OstatokData.txt"), &target);
    EXPECT_EQ(target, "/client_scripts/version9/kvd_save_ostatki_list.php?CompID=12345&zipped=1&PointID=%D2%201");
    // The row with empty ids comes first. Separators and line breaks in text come out as spaces
    // ("A B", "S  T"), and null dates become 1899-12-30.
    EXPECT_EQ(text, sys::toWindows1251(QStringLiteral("||0|0|-1000||10||Т 1|0|1899-12-30|1899-12-30\r\n"
                                                      "101|201|29|435|2500|A B|30|4601234567890|Т 1|0|2027-05-31|2026-03-01\r\n"
                                                      "102|0|100|200|333|S  T|40||Т 1|0|1899-12-30|1899-12-30\r\n")));
    EXPECT_EQ(log, (QStringList{QStringLiteral("Выгрузка остатков на сервер"), QStringLiteral("Выгружены остатки")}));
}

TEST_F(Uploads, SalesOfADayByReceiptThenLine)
{
    uploads.UploadSales(synctest::salesDay(), QStringLiteral("-1"), point);
    QByteArray target;
    const QByteArray text = postedEntry(QStringLiteral("kvd_save_sales_list.php"), QStringLiteral("SalesData"), QStringLiteral("SalesData.txt"), &target);
    // The date goes in the query as yyyy-MM-dd, while the log shows it as dd.MM.yyyy.
    EXPECT_EQ(target, "/client_scripts/version9/kvd_save_sales_list.php?CompID=-1&zipped=1&count_sales=2"
                      "&data_sale=2026-12-10&PointID=%D2%201");
    // Four lines go out while count_sales is 2, so that count is not a line count.
    EXPECT_EQ(text, sys::toWindows1251(QStringLiteral("||0|150|2000|3||1899-12-30|\r\n"
                                                      "102|0|100|29|1000|5||1899-12-30|\r\n"
                                                      "101|201|29|435|333|5|Поставщик А|2026-03-01|\r\n"
                                                      "||0|0|0|7||1899-12-30|\r\n")));
    EXPECT_EQ(log, (QStringList{QStringLiteral("Выгрузка продаж от 10.12.2026 на сервер"), QStringLiteral("Выгружены продажи на 10.12.2026")}));
}

TEST_F(Uploads, ADayWithoutReceiptsPostsAnEmptyEntry)
{
    // The day five days earlier has no receipts, yet a post still goes out with count_sales=0 and
    // an empty entry.
    uploads.UploadSales(synctest::salesDay().addDays(-5), QStringLiteral("1"), point);
    QByteArray target;
    const QByteArray text = postedEntry(QStringLiteral("kvd_save_sales_list.php"), QStringLiteral("SalesData"), QStringLiteral("SalesData.txt"), &target);
    EXPECT_TRUE(target.contains("&count_sales=0&data_sale=2026-12-05&"));
    EXPECT_EQ(text, QByteArray());
}

TEST_F(Uploads, AFailedExchangeIsNoSuccess)
{
    // A 500 reply makes UploadStock throw UploadFailed before it logs the finished line.
    service.setStatus(FakeWebService::scriptPath(QStringLiteral("kvd_save_ostatki_list.php")), 500);
    EXPECT_THROW(uploads.UploadStock(QStringLiteral("1"), point), UploadFailed);
    EXPECT_EQ(log, QStringList{QStringLiteral("Выгрузка остатков на сервер")});
}

}
