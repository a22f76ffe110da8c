/*
 * Sets up each spreadsheet-import test with a temporary folder, a fake web service built on that
 * folder, name=id lists the test writes into it, and two transactions on the fixture's database.
 * SetUp writes the lists, starts the service and points the program's global web-service address
 * at it; TearDown clears that address again. Tests save spreadsheets into the same folder and run
 * the loader. They then read the inventory sheet back through sheet() or sheetRows(), which commit
 * the loader's transaction first. RecordingProgress keeps what a loader reported so it can be
 * checked afterwards.
 */
#pragma once
#include "tests/data/db/RulesFixture.h"
#include "tests/fakes/webservice/FakeWebService.h"
#include "tests/support/xls/XlsWriter.h"

#include "data/db/IOpeningProgress.h"
#include "data/net/WebServiceAddress.h"

#include <QFile>
#include <QTemporaryDir>

// Records what a loader reports.
class RecordingProgress final : public IOpeningProgress
{
public:
    void showInfo(const QString &text) override { labels.append(text); }
    void startSteps(int max) override
    {
        // maximum stays -1 until a loader calls startSteps, so a test can tell that counting never
        // began; each start also resets position.
        maximum = max;
        position = 0;
    }
    void step() override { ++position; }
    // endSteps puts position back to 0, so a position still equal to the row count after a load
    // shows endSteps did not run last.
    void endSteps() override { position = 0; }
    QStringList labels;
    int maximum = -1;
    int position = 0;
};

// A database, the fake web service answering from a name list of the test's own,
// and a folder for the spreadsheets.
class XlsImportFixture : public RulesFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(files.isValid());
        // Each name maps to the id the fake will give. The last one maps to 0, the no-id case the
        // skip test relies on. The backquotes match how the loader rewrites quotes.
        writeNames(QStringLiteral("trade_name_ids.txt"), {{QStringLiteral("Аспирин таб. №10"), 1001},
                                                          {QStringLiteral("Бинт `Стерильный`"), 1002},
                                                          {QStringLiteral("Йод р-р 5%"), 1003},
                                                          {QStringLiteral("Снятый с учёта"), 0}});
        writeNames(QStringLiteral("fabr_name_ids.txt"), {{QStringLiteral("Байер"), 501}, {QStringLiteral("Завод `Йод`"), 502}});
        ASSERT_TRUE(service.listen());
        // The loader finds the service through this global address; TearDown resets it so a later
        // test does not post to a stopped fake.
        net::setWebServiceAddress(service.address());
    }
    void TearDown() override { net::setWebServiceAddress({}); }

    // Writes one UTF-8 name=id line per pair, replacing any earlier file of that name; a failed
    // open records a fatal failure and returns from this helper only.
    void writeNames(const QString &file, const QList<std::pair<QString, int>> &names)
    {
        QFile out(files.filePath(file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const auto &[name, id] : names)
            out.write((name + '=' + QString::number(id) + '\n').toUtf8());
    }
    // save and saveBytes return the path even when writing failed, after a non-fatal failure, so
    // the load that follows still runs and reports its own error.
    QString save(const xlstest::XlsWriter &writer, const QString &name = QStringLiteral("list.xls"))
    {
        const QString path = files.filePath(name);
        EXPECT_TRUE(writer.save(path));
        return path;
    }
    QString saveBytes(const QByteArray &bytes, const QString &name)
    {
        const QString path = files.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        return path;
    }
    // Every sheet row in insertion order (the sheet's transaction is committed first):
    // trade|maker|book|counted|distributor|retail|series|expiry|barcode, '-' for NULL.
    QString sheet()
    {
        trInv.commitRetaining();
        // A tenth field, FASOVKA, ends each row. A NULL prints '-' while an empty string prints
        // nothing, so '||' and '|-|' are different results.
        return text(QStringLiteral("select list(r, ' ; ') from (select coalesce(cast(TRADE_NAME_ID as varchar(12)), '-') || '|' ||"
                                   " coalesce(cast(FABR_NAME_ID as varchar(12)), '-') || '|' || coalesce(cast(CUR_BALANCE as varchar(20)), '-') || '|' ||"
                                   " coalesce(cast(REAL_BALANCE as varchar(20)), '-') || '|' || coalesce(cast(PRICE_DISTRIB as varchar(20)), '-') || '|' ||"
                                   " coalesce(cast(PRICE_ROZN as varchar(20)), '-') || '|' || coalesce(SERIES_TOVAR, '-') || '|' ||"
                                   " coalesce(cast(GDATE as varchar(10)), '-') || '|' || coalesce(EAN13, '-') || '|' ||"
                                   " coalesce(cast(FASOVKA as varchar(12)), '-') as r from TBL_INVENTARIZATION order by ID)"));
    }
    int sheetRows()
    {
        trInv.commitRetaining();
        return integer(QStringLiteral("select count(*) from TBL_INVENTARIZATION"));
    }
    // Reads the catalogue name stored for a service id, which shows how the loader rewrote quotes.
    QString tradeName(int serverId) { return text(QStringLiteral("select TRADE_NAME from TBL_TRADE_NAME where SERVER_ID = %1").arg(serverId)); }
    QString fabrName(int serverId) { return text(QStringLiteral("select FABR_NAME from TBL_FABR_NAME where SERVER_ID = %1").arg(serverId)); }
    int postsTo(const char *script) const { return int(service.requestsTo(fakews::FakeWebService::scriptPath(QString::fromLatin1(script))).size()); }

    // files is declared before service, and members are initialised in declaration order, so the
    // folder exists when the fake is built on its path.
    QTemporaryDir files;
    fakews::FakeWebService service{files.path()};
    // The loader writes the sheet through trInv, the transaction sheet() and sheetRows() commit;
    // tr is passed to it as the second transaction.
    fb::Transaction trInv{db.attachment()};
    fb::Transaction tr{db.attachment()};
};
