/*
 * Checks PostMultipart against the fake web service, which records each request it receives. The
 * fixture starts the fake listening, points the service address at it, and clears the address
 * afterwards so no later test posts to a closed port. The tests read back the recorded method,
 * headers and body. They compare the body byte for byte with a layout built from the boundary
 * parsed out of Content-Type. Boundary generation is also checked on its own, for its format and
 * for differing on each post.
 */
#include "tests/fakes/webservice/FakeWebService.h"
#include "data/net/HttpHelpers.h"
#include "data/net/Multipart.h"
#include "data/net/WebServiceAddress.h"
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {
struct MultipartPost : ::testing::Test
{
    fakews::FakeWebService service;
    void SetUp() override
    {
        // ASSERT in SetUp stops the test before any post if the fake cannot listen.
        ASSERT_TRUE(service.listen());
        net::setWebServiceAddress(service.address());
    }
    void TearDown() override { net::setWebServiceAddress({}); }
};
}

TEST_F(MultipartPost, BytesOnTheWireAsTheServiceExpects)
{
    // The explicit length of 7 keeps the leading NUL byte, so the file part is checked to carry
    // binary bytes and an embedded CR LF unchanged.
    const QByteArray data("\x00\x01zip\r\n", 7);
    QByteArray response;
    // An unknown script answers 404: a failed exchange with an empty response.
    EXPECT_FALSE(
        PostMultipart(net::webServiceUrl("/upload.php"), QStringLiteral("Поле"), "names.txt", data, {"a=1", QStringLiteral("Имя=Значение")}, response));
    EXPECT_TRUE(response.isEmpty());
    ASSERT_EQ(service.requests().size(), 1);
    const auto &r = service.requests().first();
    EXPECT_EQ(r.method, "POST");
    const QByteArray type = r.header("Content-Type");
    // Type and boundary are joined by a comma, and the boundary is eight upper-case hex digits
    // followed by a fixed suffix; the captured group is reused to build the expected body.
    const QRegularExpression typeForm("^multipart/form-data, boundary=([0-9A-F]{8}_Synapse_boundary)$");
    const auto match = typeForm.match(QString::fromLatin1(type));
    ASSERT_TRUE(match.hasMatch()) << type.constData();
    const QByteArray b = match.captured(1).toLatin1();
    // The file part comes first, with its lowercase content-disposition header and the
    // octet-string type. Then each "key=value" field becomes its own part, with the text before
    // '=' as name and the rest as content, in the order given, and the closing boundary ends with
    // "--". Non-ASCII names and values are expected as the escaped bytes shown.
    const QByteArray expected = "--" + b
                                + "\r\n"
                                  "content-disposition: form-data; name=\"\xCF\xEE\xEB\xE5\"; filename=\"names.txt\"\r\n"
                                  "Content-Type: Application/octet-string\r\n\r\n"
                                + data + "\r\n--" + b + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1" + "\r\n--" + b
                                + "\r\nContent-Disposition: form-data; name=\"\xC8\xEC\xFF\"\r\n\r\n\xC7\xED\xE0\xF7\xE5\xED\xE8\xE5" + "\r\n--" + b + "--\r\n";
    EXPECT_EQ(r.body, expected);
    // Content-Length must equal the whole body and Transfer-Encoding must be absent, so the body
    // goes out in one piece of known length.
    EXPECT_EQ(r.header("Content-Length"), QByteArray::number(expected.size()));
    EXPECT_FALSE(r.hasHeader("Transfer-Encoding"));
}

TEST_F(MultipartPost, NoFieldsEndsAfterTheFilePart)
{
    QByteArray response;
    EXPECT_TRUE(
        PostMultipart(net::webServiceUrl(fakews::FakeWebService::scriptPath("check_list_names.php")), "TradeNameList", "names.txt", "x\r\n", {}, response));
    EXPECT_EQ(response, "1\r\n");
    const auto &r = service.requests().first();
    // The boundary is whatever follows the fixed header prefix, so a change to that prefix changes
    // this offset.
    const QByteArray b = r.header("Content-Type").mid(QByteArray("multipart/form-data, boundary=").size());
    // With no fields, the file content is followed directly by CR LF and the closing boundary, and
    // the parser finds exactly one part.
    EXPECT_TRUE(r.body.endsWith("x\r\n\r\n--" + b + "--\r\n"));
    EXPECT_EQ(fakews::multipartParts(r).size(), 1);
}

TEST_F(MultipartPost, FreshBoundaryForEveryPost)
{
    QByteArray response;
    for (int i = 0; i < 3; ++i)
        PostMultipart(net::webServiceUrl("/x"), "f", "n", "d", {}, response);
    ASSERT_EQ(service.requests().size(), 3);
    QSet<QByteArray> types;
    for (const auto &r : service.requests())
        types.insert(r.header("Content-Type"));
    // Three distinct Content-Type headers mean three distinct boundaries.
    EXPECT_EQ(types.size(), 3);
}

TEST(MultipartBoundary, EightHexDigitsThenSuffix)
{
    const QRegularExpression form("^[0-9A-F]{8}_Synapse_boundary$");
    for (int i = 0; i < 200; ++i) {
        const QByteArray b = net::newMultipartBoundary();
        ASSERT_TRUE(form.match(QString::fromLatin1(b)).hasMatch()) << b.constData();
        // The eight-digit prefix, read as hex, must stay at or below the bound asserted here.
        ASSERT_LE(b.left(8).toULongLong(nullptr, 16), 2147483646ull);
    }
}
