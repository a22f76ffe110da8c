/*
 * Tests the MNN lookup for trade names. mnnFromReply picks the answer out of a reply's lines, and
 * loadMissingMnn asks the web service about each trade name whose MNN_NAME is null or blank, then
 * stores only usable answers. A FakeWebService stands in for the service. On every recorded
 * request the fixture resets the single route and sets the reply stored for the trade name in the
 * query, so each name can fail in its own way. The three callbacks given to loadMissingMnn report
 * the number of names to ask, each name asked and each finished step.
 */
#include "tests/fakes/webservice/FakeWebService.h"
#include "data/net/NetTimeouts.h"
#include "data/net/WebServiceAddress.h"
#include "data/text/TextUtils.h"
#include "data/webservice/MnnLookup.h"
#include "platform/sys/CodePage.h"
#include "tests/support/schema/SchemaDatabase.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using fakews::FakeWebService;
using fakews::RouteKnobs;
using fakews::RouteReply;

namespace {

// This is the only route the lookup calls; the reply for each name is set on it when the request
// arrives.
const QString kRoute = FakeWebService::scriptPath(QStringLiteral("get_mnn_by_tn.php"));

TEST(MnnReply, FirstLineIsTheAnswerUnlessItIsNone)
{
    // The first line is returned exactly as sent, spaces included, and later lines are ignored.
    EXPECT_EQ(mnn::mnnFromReply({QStringLiteral(" Ибупрофен "), QStringLiteral("x")}), QStringLiteral(" Ибупрофен "));
    EXPECT_EQ(mnn::mnnFromReply({}), QString());
    // An HTML page counts as no answer.
    EXPECT_EQ(mnn::mnnFromReply({QStringLiteral("<html><body>404</body></html>")}), QString());
    // At most 250 characters are accepted: 251 gives an empty result and 250 passes.
    EXPECT_EQ(mnn::mnnFromReply({QString(251, QLatin1Char('a'))}), QString());
    EXPECT_EQ(mnn::mnnFromReply({QString(250, QLatin1Char('a'))}), QString(250, QLatin1Char('a')));
}

// Each trade name gets its own reply from the fake service.
class MnnLoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Points the process-wide web service address at the fake; TearDown clears it again.
        ASSERT_TRUE(service.listen());
        net::setWebServiceAddress(service.address());
        // Resets the route to default knobs, then applies the reply of the name whose
        // percent-encoded form ends the request target. A name with no entry in replies gets the
        // defaults.
        QObject::connect(&service, &FakeWebService::requestRecorded, &service, [this] {
            const QByteArray target = service.requests().last().target;
            RouteKnobs &knobs = service.route(kRoute);
            knobs = RouteKnobs{};
            for (auto it = replies.cbegin(); it != replies.cend(); ++it)
                if (target.endsWith("tn=" + PercentEncode(it.key()).toLatin1()))
                    knobs = it.value();
        });
    }
    void TearDown() override { net::setWebServiceAddress({}); }

    void addName(int serverId, const QString &name, const QVariant &mnn = {})
    {
        // The statement is built by text substitution; a null mnn is written as SQL null and any
        // other value is quoted.
        db.execute(QStringLiteral("insert into TBL_TRADE_NAME (SERVER_ID, TRADE_NAME, MNN_NAME) values (%1, '%2', %3)")
                       .arg(serverId)
                       .arg(name)
                       .arg(mnn.isNull() ? QStringLiteral("null") : QLatin1Char('\'') + mnn.toString() + QLatin1Char('\'')));
    }
    // Knobs with only the reply set, made of a status and a body.
    static RouteKnobs reply(const QByteArray &body, int status = 200)
    {
        RouteKnobs knobs;
        knobs.reply = RouteReply{status, body};
        return knobs;
    }

    FakeWebService service;
    dbtest::TestDatabase db = schematest::templateCopy();
    QHash<QString, RouteKnobs> replies;
};

// Six names have no MNN or only spaces and are asked about; Известный already has one and must be
// skipped.
TEST_F(MnnLoad, StoresAnswersOnlyAndGoesOnPastFailures)
{
    db.execute("delete from TBL_TRADE_NAME");
    addName(1, QStringLiteral("Аспирин"));
    addName(2, QStringLiteral("Сбой"));
    addName(3, QStringLiteral("Страница"));
    addName(4, QStringLiteral("Зависание"));
    addName(5, QStringLiteral("Длинный"));
    addName(6, QStringLiteral("Парацетамол"), QStringLiteral("   "));
    addName(7, QStringLiteral("Известный"), QStringLiteral("Уже есть"));
    // The reply is Windows-1251 with two lines, and only the first is stored.
    replies[QStringLiteral("Аспирин")] = reply(sys::toWindows1251(QStringLiteral("Ацетилсалициловая кислота\r\nвторая")));
    replies[QStringLiteral("Сбой")] = reply("Internal error", 500);
    replies[QStringLiteral("Страница")] = reply("<html><body>maintenance</body></html>\r\n");
    RouteKnobs stall;
    // A stallMs of -1 keeps the reply from coming, so this request ends only through the time-out.
    stall.stallMs = -1;
    replies[QStringLiteral("Зависание")] = stall;
    replies[QStringLiteral("Длинный")] = reply(QByteArray(251, 'a'));
    // The trailing CR is dropped, and the answer replaces the blank value.
    replies[QStringLiteral("Парацетамол")] = reply(sys::toWindows1251(QStringLiteral("Парацетамол\r")));

    // Caps network time-outs at 500 ms within this scope, so the stalled name cannot hold the
    // test.
    const net::ScopedTimeoutCap cap(500ms);
    int started = -1, steps = 0;
    QStringList asked;
    const int stored =
        mnn::loadMissingMnn(db.attachment(), {[&](int count) { started = count; }, [&](const QString &name) { asked << name; }, [&] { ++steps; }});
    // The start callback gets the number of names to ask, and the step callback fires once per
    // name, failures included.
    EXPECT_EQ(started, 6);
    EXPECT_EQ(steps, 6);
    // Only Аспирин and Парацетамол store an answer. The 500 status, the HTML page, the stall and
    // the 251-byte body all leave MNN_NAME null.
    EXPECT_EQ(stored, 2);
    EXPECT_FALSE(asked.contains(QStringLiteral("Известный")));
    // There is one request per name asked, with no retries after a failure.
    EXPECT_EQ(service.requestsTo(kRoute).size(), 6);
    EXPECT_EQ(db.rows("select SERVER_ID, MNN_NAME from TBL_TRADE_NAME order by SERVER_ID"),
              (QList<QVariantList>{
                  {1, "Ацетилсалициловая кислота"}, {2, QVariant()}, {3, QVariant()}, {4, QVariant()}, {5, QVariant()}, {6, "Парацетамол"}, {7, "Уже есть"}}));
}

TEST_F(MnnLoad, EmptyTableSendsNothing)
{
    db.execute("delete from TBL_TRADE_NAME");
    int started = -1;
    // Empty callbacks are accepted, and the start callback still receives 0.
    EXPECT_EQ(mnn::loadMissingMnn(db.attachment(), {[&](int count) { started = count; }, {}, {}}), 0);
    EXPECT_EQ(started, 0);
    EXPECT_TRUE(service.requests().isEmpty());
}

}
