/*
 * Tests the HTTP helpers behind the web service calls, namely DownloadLines, DownloadStream and
 * PostMultipart, against a locally listening FakeWebService. It also covers splitReplyLines, the
 * web service address and the proxy settings. The Http fixture points the address at the fake and
 * clears both the address and the proxy settings on tear-down, since each is a process-wide
 * setting the next test would inherit. Route knobs on the fake produce error statuses, stalls,
 * dropped connections, raw malformed replies and redirects. The checks are that a failed exchange
 * leaves outputs untouched, that a request is never sent twice, the size caps, time-outs under
 * ScopedTimeoutCap, and the transfer guard that timers see.
 */
#include "tests/fakes/webservice/FakeWebService.h"
#include "data/net/HttpExchange.h"
#include "data/net/HttpHelpers.h"
#include "data/net/ProxySettings.h"
#include "data/net/TransferGuard.h"
#include "data/net/WebServiceAddress.h"
#include "platform/sys/CodePage.h"
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using namespace std::chrono_literals;

namespace {
const QString kMnn = fakews::FakeWebService::scriptPath("get_mnn_by_tn.php");

// Returns whatever config holds, so a test sets the proxy fields directly.
struct FixedProxy : net::IProxySettings
{
    net::ProxyConfig config;
    net::ProxyConfig proxyConfig() const override { return config; }
};

struct Http : ::testing::Test
{
    fakews::FakeWebService service;
    void SetUp() override
    {
        ASSERT_TRUE(service.listen());
        net::setWebServiceAddress(service.address());
    }
    void TearDown() override
    {
        net::setWebServiceAddress({});
        net::setProxySettings(nullptr);
    }
};
}

TEST_F(Http, DownloadLinesDecodesWindows1251)
{
    QStringList lines;
    // The script answers in Windows-1251, which comes back decoded as three lines.
    ASSERT_TRUE(DownloadLines(net::webServiceUrl(fakews::FakeWebService::scriptPath("find_trade_name_list.php")), lines));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("1001=Аспирин таб. 500мг №10"));
    const auto &r = service.requests().first();
    EXPECT_EQ(r.method, "GET");
    // With no proxy set, no proxy header is sent.
    EXPECT_FALSE(r.hasHeader("Proxy-Authorization"));
}

TEST(ReplyLines, LineBreakForms)
{
    // CRLF, LF and a lone CR each end a line. A final line end adds no empty line, but an empty
    // line between two breaks is kept.
    EXPECT_EQ(net::splitReplyLines("a\r\nb\nc\rd"), QStringList({"a", "b", "c", "d"}));
    EXPECT_EQ(net::splitReplyLines("a\r\n\r\n"), QStringList({"a", ""}));
    EXPECT_EQ(net::splitReplyLines(""), QStringList());
    // Reply bytes are decoded from Windows-1251.
    EXPECT_EQ(net::splitReplyLines("\xC0"), QStringList({QStringLiteral("А")}));
}

// Every failure leaves the outputs as they were.
TEST_F(Http, FailedExchangesLeaveOutputsUnchanged)
{
    const struct
    {
        const char *name;
        std::function<void()> knob;
        bool stalls;
    } cases[] = {
        {"404 page", [&] { service.setStatus(kMnn, 404); }, false},
        {"500 page", [&] { service.setStatus(kMnn, 500); }, false},
        {"stalled", [&] { service.setStall(kMnn, -1); }, true},
        {"closed without reply", [&] { service.setCloseWithoutReply(kMnn); }, false},
        {"redirect to another page",
         [&] {
             const QByteArray target = net::webServiceUrl(fakews::FakeWebService::scriptPath("find_trade_name_list.php")).toLatin1();
             // A redirect counts as a failure and is not followed to the other page.
             service.setReply(kMnn, {302, "<html>302</html>", "text/html", "Location: " + target + "\r\n"});
         },
         false},
    };
    for (const auto &c : cases) {
        // Clears the previous case's knobs, so only this case's failure applies.
        service.resetRoutes();
        c.knob();
        // Only the stalled reply waits for the time-out, made short here.
        const auto cap = std::make_unique<net::ScopedTimeoutCap>(c.stalls ? 300ms : net::kArchiveTransferTimeout);
        // Each output starts with a "kept" marker, which must survive every failure.
        QStringList lines{"kept"};
        EXPECT_FALSE(DownloadLines(net::webServiceUrl(kMnn), lines)) << c.name;
        EXPECT_EQ(lines, QStringList{"kept"}) << c.name;
        QByteArray bytes("kept");
        // The buffer wraps bytes, so any write by DownloadStream would show up in bytes.
        QBuffer target(&bytes);
        target.open(QIODevice::ReadWrite);
        EXPECT_FALSE(DownloadStream(net::webServiceUrl(kMnn), target)) << c.name;
        EXPECT_EQ(bytes, "kept") << c.name;
    }
}

// A connection that closes before the reply, or answers no HTTP, fails the
// exchange; the request is never sent again (an upload counted twice).
TEST_F(Http, RequestsAreSentOnce)
{
    const QString kCheck = fakews::FakeWebService::scriptPath("check_list_names.php");
    const struct
    {
        const char *name;
        std::function<void(const QString &)> knob;
    } failures[] = {
        {"closed without reply", [&](const QString &path) { service.setCloseWithoutReply(path); }},
        {"garbage", [&](const QString &path) { service.setRawReply(path, "garbage\r\n\r\n"); }},
        {"cut headers", [&](const QString &path) { service.setRawReply(path, "HTTP/1.1 200 OK\r\nContent-Le"); }},
        {"short body", [&](const QString &path) { service.setRawReply(path, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0\r\n"); }},
    };
    for (const auto &f : failures) {
        service.resetRoutes();
        service.clearRequests();
        // The GET route and the upload route get the same failure.
        f.knob(kMnn);
        f.knob(kCheck);
        QStringList lines{"kept"};
        EXPECT_FALSE(DownloadLines(net::webServiceUrl(kMnn), lines)) << f.name;
        EXPECT_EQ(lines, QStringList{"kept"}) << f.name;
        QByteArray reply;
        EXPECT_FALSE(PostMultipart(net::webServiceUrl(kCheck), "TradeNameList", "names.txt", "A\r\n", {}, reply)) << f.name;
        // Let anything queued for a re-send reach the service before counting.
        QElapsedTimer settle;
        settle.start();
        // Runs the event loop for 300 ms, so a queued re-send would reach the fake before
        // counting.
        while (settle.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Exactly one request per route means none of the four failures led to a retry.
        EXPECT_EQ(service.requestsTo(kMnn).size(), 1) << f.name;
        EXPECT_EQ(service.requestsTo(kCheck).size(), 1) << f.name;
    }
}

// Replies above their cap are refused (text 4 MB, streams 256 MB), however
// the length comes: announced, chunked or up to the close.
TEST_F(Http, RepliesAreCappedInSize)
{
    // A body of exactly the text cap passes. One byte over fails, whether the length is announced,
    // read up to the close or summed across chunks.
    const qint64 cap = net::kTextReplyMaxBytes;
    const QByteArray atCap(cap, 'a');
    const struct
    {
        const char *name;
        QByteArray raw;
        bool ok;
    } cases[] = {
        {"at the cap", "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(cap) + "\r\n\r\n" + atCap, true},
        {"one byte more", "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(cap + 1) + "\r\n\r\n" + atCap + "a", false},
        {"until the close", "HTTP/1.1 200 OK\r\n\r\n" + atCap + "a", false},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + QByteArray::number(cap, 16) + "\r\n" + atCap + "\r\n1\r\na\r\n0\r\n\r\n", false},
        {"small chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nab\n\r\n1\r\nc\r\n0\r\n\r\n", true},
    };
    for (const auto &c : cases) {
        service.resetRoutes();
        service.setRawReply(kMnn, c.raw);
        QStringList lines{"kept"};
        EXPECT_EQ(DownloadLines(net::webServiceUrl(kMnn), lines), c.ok) << c.name;
        // Only failures must leave the output alone, since a success overwrites it.
        if (!c.ok) {
            EXPECT_EQ(lines, QStringList{"kept"}) << c.name;
        }
    }
    QStringList lines;
    service.setRawReply(kMnn, cases[4].raw);
    ASSERT_TRUE(DownloadLines(net::webServiceUrl(kMnn), lines));
    EXPECT_EQ(lines, QStringList({"ab", "c"}));

    // A stream takes more than text, but not an archive announced above 256 MB:
    // refused at once, without waiting for the body.
    service.setRawReply(kMnn, cases[1].raw);
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    EXPECT_TRUE(DownloadStream(net::webServiceUrl(kMnn), stream));
    EXPECT_EQ(stream.size(), cap + 1);
    // The header announces one byte over the archive cap, yet only two body bytes follow. A
    // refusal based on the header returns well within 5 seconds.
    service.setRawReply(kMnn, "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(net::kArchiveReplyMaxBytes + 1) + "\r\n\r\nPK");
    QBuffer archive;
    archive.open(QIODevice::ReadWrite);
    QElapsedTimer took;
    took.start();
    EXPECT_FALSE(DownloadStream(net::webServiceUrl(kMnn), archive));
    EXPECT_EQ(archive.size(), 0);
    EXPECT_LT(took.elapsed(), 5000);
}

TEST_F(Http, UnreachableHostFails)
{
    // Nothing listens at this address, so the connection fails.
    net::setWebServiceAddress(QStringLiteral("127.0.0.1:1"));
    QStringList lines{"kept"};
    EXPECT_FALSE(DownloadLines(net::webServiceUrl(kMnn), lines));
    EXPECT_EQ(lines, QStringList{"kept"});
}

TEST_F(Http, StallShorterThanTheTimeoutStillAnswers)
{
    // A 50 ms stall is shorter than the time-out, so the reply still arrives.
    service.setStall(kMnn, 50);
    QStringList lines;
    EXPECT_TRUE(DownloadLines(net::webServiceUrl(kMnn), lines));
    EXPECT_EQ(lines, QStringList{QStringLiteral("Ацетилсалициловая кислота")});
}

TEST_F(Http, DownloadStreamWritesAtThePosition)
{
    QBuffer target;
    target.open(QIODevice::ReadWrite);
    ASSERT_TRUE(DownloadStream(net::webServiceUrl("/downloads/Zizudivezur/ver.ini"), target));
    EXPECT_EQ(target.data(), "LastVersion=1.0.0.2\r\nLastConfig=1\r\n");
    // After the write the position is at the end, so DownloadStream writes from the current
    // position and moves it forward.
    EXPECT_EQ(target.pos(), target.size());
}

// Timers that fire during the wait see the transfer guard and skip their turn.
TEST_F(Http, WaitMarksTheTransferForTimers)
{
    bool guardSeenByServer = false;
    bool guardSeenByTimer = false;
    QTimer timer;
    // Remembers whether the guard was ever set during a timer tick.
    QObject::connect(&timer, &QTimer::timeout, [&] { guardSeenByTimer = guardSeenByTimer || net::transferInProgress(); });
    // When the fake records the request, the client is waiting, so the guard must be set. A
    // zero-interval timer started here fires during that wait.
    QObject::connect(&service, &fakews::FakeWebService::requestRecorded, [&] {
        guardSeenByServer = net::transferInProgress();
        timer.start(0);
    });
    // Stalls for 100 ms so the client is still waiting when the timer fires.
    service.setStall(kMnn, 100);
    QStringList lines;
    ASSERT_TRUE(DownloadLines(net::webServiceUrl(kMnn), lines));
    EXPECT_TRUE(guardSeenByServer);
    EXPECT_TRUE(guardSeenByTimer);
    // The guard is cleared once the call returns.
    EXPECT_FALSE(net::transferInProgress());
}

TEST_F(Http, ProxyWithCredentials)
{
    // The fake acts as the proxy and demands these credentials.
    service.requireProxyAuthorization("kassa", "s3cret");
    FixedProxy proxy;
    // The fields are enabled, host, port, user and password.
    proxy.config = {true, "127.0.0.1", QString::number(service.port()), "kassa", "s3cret"};
    net::setProxySettings(&proxy);
    // The host is resolved by the proxy alone.
    net::setWebServiceAddress(QStringLiteral("service.kviron.invalid"));
    QStringList lines;
    ASSERT_TRUE(DownloadLines(net::webServiceUrl(kMnn) + "?tn=%C0", lines));
    EXPECT_EQ(lines, QStringList{QStringLiteral("Ацетилсалициловая кислота")});
    const auto &last = service.requests().last();
    // Through a proxy the request target is the absolute URL with the unresolvable host, and the
    // query passes through as given.
    EXPECT_EQ(last.target, "http://service.kviron.invalid/client_scripts/version9/get_mnn_by_tn.php?tn=%C0");
    // Basic credentials are base64 of user, colon and password.
    EXPECT_EQ(last.header("Proxy-Authorization"), "Basic a2Fzc2E6czNjcmV0");
}

TEST_F(Http, ProxyCredentialsGoInWindows1251)
{
    // Non-ASCII credentials are sent as Windows-1251 bytes, which the fake compares as raw bytes.
    service.requireProxyAuthorizationBytes(sys::toWindows1251(QStringLiteral("касса:пароль")));
    FixedProxy proxy;
    proxy.config = {true, "127.0.0.1", QString::number(service.port()), QStringLiteral("касса"), QStringLiteral("пароль")};
    net::setProxySettings(&proxy);
    QStringList lines;
    EXPECT_TRUE(DownloadLines(net::webServiceUrl(kMnn), lines));
    // A single request means the credentials were accepted the first time.
    EXPECT_EQ(service.requests().size(), 1);
}

TEST_F(Http, ProxyRefusingTheCredentialsFails)
{
    service.requireProxyAuthorization("kassa", "right");
    FixedProxy proxy;
    proxy.config = {true, "127.0.0.1", QString::number(service.port()), "kassa", "wrong"};
    net::setProxySettings(&proxy);
    QStringList lines{"kept"};
    EXPECT_FALSE(DownloadLines(net::webServiceUrl(kMnn), lines));
    // Rejected credentials fail the exchange and leave the output untouched.
    EXPECT_EQ(lines, QStringList{"kept"});
}

TEST_F(Http, ProxyFieldsIgnoredWhenTheBoxIsOff)
{
    FixedProxy proxy;
    proxy.config = {false, "127.0.0.1", "1", "kassa", "secret"};
    net::setProxySettings(&proxy);
    QStringList lines;
    ASSERT_TRUE(DownloadLines(net::webServiceUrl(kMnn), lines));
    // With the box off, the target is a plain path and no proxy header is sent, even though the
    // port set here would fail.
    EXPECT_EQ(service.requests().last().target, "/client_scripts/version9/get_mnn_by_tn.php");
    EXPECT_FALSE(service.requests().last().hasHeader("Proxy-Authorization"));
}

TEST(WebServiceAddress, EnvironmentOverridesTheBuildDefault)
{
    // The environment variable supplies the address while no override is set.
    qputenv("KVIRON_SERVER_ADDRESS", "10.1.2.3:8080");
    EXPECT_EQ(net::webServiceUrl("/downloads/Zizudivezur/ver.ini"), "http://10.1.2.3:8080/downloads/Zizudivezur/ver.ini");
    net::setWebServiceAddress("127.0.0.1:5");
    // An override beats the environment, and the path may omit its leading slash.
    EXPECT_EQ(net::webServiceUrl("client_scripts/version9/a.php"), "http://127.0.0.1:5/client_scripts/version9/a.php");
    net::setWebServiceAddress({});
    // Clearing the override falls back to the environment value.
    EXPECT_EQ(net::webServiceAddress(), "10.1.2.3:8080");
}

// The service goes while a stalled request still holds its connection open
// (a test that ends mid-wait): it closes it and ends cleanly.
TEST(FakeService, GoesWithAStalledConnectionOpen)
{
    // The stalled request keeps the connection open; destroying the fake must close it, and the
    // client must see the close within 5 seconds.
    auto service = std::make_unique<fakews::FakeWebService>();
    ASSERT_TRUE(service->listen());
    service->setStall(kMnn, -1);
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, service->port());
    ASSERT_TRUE(client.waitForConnected(5000));
    client.write("GET " + kMnn.toLatin1() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service->requests().isEmpty(); }, 5000));
    service.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return client.state() == QAbstractSocket::UnconnectedState; }, 5000));
}
