/*
 * Tests LoadEtalonNames, which replaces TBL_ETALON_NAMES from a zipped XML reply. load() supplies
 * a fixed reply through a fetch lambda, and zipped() wraps XML as the single entry
 * etalon_names.xml. catalogue() renders the table ordered by code as
 * "CODE:TRADE_NAME:FABR_NAME_ID", with '-' and -1 for NULLs. RecordingProgress records the step
 * maximum and the step count. The tests cover a full replace, failures that keep the old rows, and
 * a depth bound on nesting in a reply fetched over HTTP.
 */
#include "tests/data/db/RulesFixture.h"
#include "tests/fakes/webservice/FakeWebService.h"

#include "data/net/WebServiceAddress.h"

#include "data/db/IOpeningProgress.h"
#include "data/webservice/EtalonNamesLoad.h"
#include "platform/sys/ZipWriter.h"

#include <QScopeGuard>

namespace {

class RecordingProgress final : public IOpeningProgress
{
public:
    void showInfo(const QString &) override {}
    void startSteps(int max) override { maximum = max; }
    void step() override { ++steps; }
    void endSteps() override {}
    int maximum = -1;
    int steps = 0;
};

class EtalonCatalogue : public RulesFixture
{
protected:
    bool load(const QByteArray &reply, IOpeningProgress *progress = nullptr)
    {
        // The reply is captured by value, so the lambda stays valid after load returns.
        return etalon::LoadEtalonNames(db.attachment(), progress, [reply] { return std::optional<QByteArray>(reply); });
    }
    static QByteArray zipped(const QByteArray &xml) { return sys::zipSingleEntry(QStringLiteral("etalon_names.xml"), xml); }
    QString catalogue()
    {
        return text(QStringLiteral("select list(CODE || ':' || coalesce(TRADE_NAME, '-') || ':' || coalesce(FABR_NAME_ID, -1), ' ')"
                                   " from (select * from TBL_ETALON_NAMES order by CODE)"));
    }
};

// The first record's trade name contains a CR LF. The second record has no fabricator fields, so
// its FABR_NAME_ID must be NULL and not 21.
const QByteArray kTwoRecords = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>"
                               "<n><CODE>1</CODE><TRADE_NAME>Аспирин\r\nтаб.</TRADE_NAME><TRADE_NAME_ID>11</TRADE_NAME_ID>"
                               "<FABR_NAME>Завод</FABR_NAME><FABR_NAME_ID>21</FABR_NAME_ID><GNVLS>1</GNVLS><EAN13>4601234567893</EAN13></n>"
                               "<n><CODE>2</CODE><TRADE_NAME>Бинт</TRADE_NAME><TRADE_NAME_ID>12</TRADE_NAME_ID></n>"
                               "</r>";

}

// A record without an element gets NULL there, never the record before's value.
TEST_F(EtalonCatalogue, ReplacesTheCatalogueAndFillsTheLocalNames)
{
    // Row 99 must disappear when the new catalogue replaces the old one.
    exec(QStringLiteral("insert into TBL_ETALON_NAMES (CODE, TRADE_NAME) values (99, 'старое')"));
    RecordingProgress progress;
    ASSERT_TRUE(load(zipped(kTwoRecords), &progress));
    // The CR LF inside the trade name is stored as a single space.
    EXPECT_EQ(catalogue(), QStringLiteral("1:Аспирин таб.:21 2:Бинт:-1"));
    // The maximum and the step count both equal the two records.
    EXPECT_EQ(progress.maximum, 2);
    EXPECT_EQ(progress.steps, 2);
    // The catalogue's trade names are also written to TBL_TRADE_NAME under their server ids.
    EXPECT_EQ(text(QStringLiteral("select TRADE_NAME from TBL_TRADE_NAME where SERVER_ID = 12")), QStringLiteral("Бинт"));
}

TEST_F(EtalonCatalogue, AnyFailureKeepsTheOldCatalogue)
{
    exec(QStringLiteral("insert into TBL_ETALON_NAMES (CODE, TRADE_NAME) values (99, 'старое')"));
    const struct
    {
        const char *what;
        QByteArray reply;
    } cases[] = {
        {"not a zip archive", "<r/>"},
        {"no such entry", sys::zipSingleEntry(QStringLiteral("other.xml"), kTwoRecords)},
        {"malformed XML", zipped("<r><n><CODE>1</CODE></r>")},
        {"unknown element", zipped("<r><n><CODE>1</CODE><PRICE>3</PRICE></n></r>")},
        {"value the table refuses", zipped("<r><n><CODE>x</CODE></n></r>")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(load(c.reply));
        // After each failing reply, row 99 is still the whole catalogue.
        EXPECT_EQ(catalogue(), QStringLiteral("99:старое:-1"));
    }
    // A fetch that returns no data fails the same way.
    EXPECT_FALSE(etalon::LoadEtalonNames(db.attachment(), nullptr, [] { return std::optional<QByteArray>(); }));
    EXPECT_EQ(catalogue(), QStringLiteral("99:старое:-1"));
}

// The reply of the web service read over HTTP: elements nested inside a field
// count towards the depth limit, however deep they go; a shallow nesting is
// read as the field's text, as before.
TEST_F(EtalonCatalogue, NestingInsideAFieldIsBoundedInTheServicesReply)
{
    fakews::FakeWebService service;
    ASSERT_TRUE(service.listen());
    net::setWebServiceAddress(service.address());
    // The guard resets the address even when an assertion ends the test early.
    const auto done = qScopeGuard([] { net::setWebServiceAddress({}); });
    const QString route = fakews::FakeWebService::scriptPath(QStringLiteral("zizudivezur_load_etalon_names.php"));
    const auto nested = [](int levels) {
        return "<r><n><CODE>1</CODE><TRADE_NAME>" + QByteArray("<i>").repeated(levels) + "Бинт" + QByteArray("</i>").repeated(levels) + "</TRADE_NAME></n></r>";
    };
    exec(QStringLiteral("insert into TBL_ETALON_NAMES (CODE, TRADE_NAME) values (99, 'старое')"));
    const QByteArray hostile = zipped(nested(60000));
    EXPECT_LT(hostile.size(), 2000);
    service.setReply(route, {200, hostile, "application/zip"});
    // Called without a fetch argument, the loader reads from the web service route. The deep reply
    // fails and the old catalogue stays.
    EXPECT_FALSE(etalon::LoadEtalonNames(db.attachment(), nullptr));
    EXPECT_EQ(catalogue(), QStringLiteral("99:старое:-1"));

    // Three levels are read as the field's text, so the name becomes "Бинт".
    service.setReply(route, {200, zipped(nested(3)), "application/zip"});
    EXPECT_TRUE(etalon::LoadEtalonNames(db.attachment(), nullptr));
    EXPECT_EQ(catalogue(), QStringLiteral("1:Бинт:-1"));
    // One request per load.
    EXPECT_EQ(service.requestsTo(route).size(), 2);
}
