// A stock-count close across workstations and crashes: closes killed in a real child
// process, then the next start of the program; two closes at once in both orders. The
// workstations share the database through the loopback server, whose sequences outlive
// a killed attachment as they do in a pharmacy.
#include "tests/data/stock/fixture/StockFixture.h"
#include "tests/support/dbtest/LoopbackServer.h"
#include "workplace/inventory/UFormEndInventarization.h"
#include "workplace/inventory/UFormInventarization.h"

#include "data/inventory/StockCountClose.h"
#include "platform/db/Statement.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/RecordingMessageService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QToolButton>
#include <gtest/gtest.h>
#include <functional>
#include <iostream>
#include <memory>
#include <unistd.h>

using stocktest::StockDatabase;

namespace {

constexpr int kCount = 5;
const char *const kLockHeld = "STOCK LINE LOCKED";

// The program's empty database, copied where the server's user can write it.
class ServerCopy
{
public:
    explicit ServerCopy(const dbtest::LoopbackServer &server)
    {
        QFile::setPermissions(dir_.path(), QFileDevice::Permissions(0x7777));
        const QString path = dir_.filePath(QStringLiteral("count.fdb"));
        if (!QFile::copy(schematest::templatePath(), path))
            throw std::runtime_error("cannot copy the template database");
        QFile::setPermissions(path, QFileDevice::Permissions(0x6666));
        options_.database = server.databaseName(path);
        options_.password = server.password;
        attachment_.connect(options_);
    }
    ~ServerCopy() { attachment_.disconnect(); }

    const fb::ConnectOptions &options() const { return options_; }
    fb::Attachment &attachment() { return attachment_; }

private:
    QTemporaryDir dir_;
    fb::ConnectOptions options_;
    fb::Attachment attachment_{dbtest::client()};
};

QVariant scalarOn(fb::Attachment &db, const QString &sql)
{
    fb::Transaction tr(db);
    fb::Statement select(db, tr, sql, fb::Statement::Parameters::None);
    const QVariant value = select.executeScalar();
    select.close();
    tr.commit();
    return value;
}

// Another attachment of `db` runs the closing procedure now.
int closesRunningElsewhere(fb::Attachment &db)
{
    return scalarOn(db, QStringLiteral("select count(*) from MON$STATEMENTS where MON$STATE > 0"
                                       " and MON$ATTACHMENT_ID <> current_connection"
                                       " and MON$SQL_TEXT containing 'END_INVENTARIZATION'"
                                       // not another workstation's look at this very table
                                       " and MON$SQL_TEXT not containing 'MON$STATEMENTS'"))
        .toInt();
}

bool closeRunsElsewhere(fb::Attachment &db) { return closesRunningElsewhere(db) > 0; }

// Waits up to a minute for `done`.
bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 60000)
            return false;
        QThread::msleep(20);
    }
    return true;
}

}

// Another workstation on its own connection, as KV_CLOSE_CHILD_MODE says:
// "close" closes count 5 and exits 0 when closed, 2 when the count changed, 1 when failed;
// "close-after-other" does the same once another attachment's close runs;
// "hold" locks stock line 2, says so on stdout and rolls back once both closes run.
TEST(StockCountCloseChild, WorksOnItsOwnConnection)
{
    const QString name = qEnvironmentVariable("KV_CLOSE_CHILD_DB");
    if (name.isEmpty())
        GTEST_SKIP() << "run by StockCountCloseAcrossWorkstations";
    const QString mode = qEnvironmentVariable("KV_CLOSE_CHILD_MODE");
    fb::Attachment db(dbtest::client());
    fb::ConnectOptions options;
    options.database = name;
    options.password = dbtest::LoopbackServer::probe().password;
    db.connect(options);
    fb::Transaction tr(db);
    if (mode == QLatin1String("hold")) {
        fb::Statement lock(db, tr, QStringLiteral("update TBL_PRIHOD_DOC_LINES set QNT_INV = QNT_INV where ID = 2"));
        lock.execute();
        std::cout << kLockHeld << std::endl;
        // Held until both closes run (one waits on this lock, the other on the first),
        // however slowly they start; at most half a minute.
        QElapsedTimer held;
        held.start();
        while (closesRunningElsewhere(db) < 2 && held.elapsed() < 30000)
            QThread::msleep(20);
        tr.rollback();
        ::_exit(0);
    }
    if (mode == QLatin1String("close-after-other") && !waitFor([&db] { return closeRunsElsewhere(db); }))
        ::_exit(3);
    // The write-off basis the close dialog offers first.
    const int writeOffBasis = scalarOn(db, QStringLiteral("select first 1 ID from TBL_TYPES_PAY where USE_KKM = 0 order by ID")).toInt();
    switch (closeStockCount(db, tr, kCount, writeOffBasis, 1, {})) {
    case StockCountCloseResult::Closed: ::_exit(0);
    case StockCountCloseResult::CountChanged: ::_exit(2);
    case StockCountCloseResult::Failed: ::_exit(1);
    }
}

namespace {

class StockCountCloseAcrossWorkstations : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DBTEST_REQUIRE_SERVER(server);
        db = std::make_unique<ServerCopy>(server);
        exec(QStringLiteral("insert into TBL_PRIHOD_DOC (ID, NUM_DOC, DATA_DOC) values (1, '1', '2024-01-10')"));
        exec(QStringLiteral("insert into TBL_TRADE_NAME (ID, SERVER_ID, TRADE_NAME) values (1, 1, 'Аспирин')"));
        for (const char *line : {"1, 1, 1, 6", "2, 1, 1, 3"})
            exec(QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, QNT, PRICE_DISTR,"
                                " PRICE_ROZN) values (%1, 5, 10)")
                     .arg(QLatin1String(line)));
        exec(QStringLiteral("insert into TBL_INVENTARIZATION_LIST (ID, TYPE_LIST_TOVARS) values (%1, 1)").arg(kCount));
        exec(QStringLiteral("insert into TBL_INVENTARIZATION (PRIHOD_DOC_TOVAR) select ID from TBL_PRIHOD_DOC_LINES"));
        exec(QStringLiteral("update TBL_INVENTARIZATION set REAL_BALANCE = 4 where PRIHOD_DOC_TOVAR = 1"));
        exec(QStringLiteral("update TBL_INVENTARIZATION set REAL_BALANCE = 3 where PRIHOD_DOC_TOVAR = 2"));
        scalar(QStringLiteral("select gen_id(CUR_INVENTARIZATION, %1) from RDB$DATABASE").arg(kCount));
    }
    void TearDown() override
    {
        form.reset();
        if (later.isConnected())
            later.disconnect();
    }
    void exec(const QString &sql) { StockDatabase::exec(db->attachment(), sql); }
    QVariant scalar(const QString &sql) { return scalarOn(db->attachment(), sql); }

    void startChild(QProcess &child, const QString &mode, bool abortAfterProcedure = false)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KV_CLOSE_CHILD_DB"), db->options().database);
        env.insert(QStringLiteral("KV_CLOSE_CHILD_MODE"), mode);
        if (abortAfterProcedure)
            env.insert(QStringLiteral("KVIRON_ABORT_AT_STOCK_COUNT_CLOSE"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=StockCountCloseChild.WorksOnItsOwnConnection")});
        ASSERT_TRUE(child.waitForStarted());
    }
    // A workstation that holds stock line 2 for a second, once it holds it.
    void holdStockLine(QProcess &holder)
    {
        startChild(holder, QStringLiteral("hold"));
        QByteArray said;
        ASSERT_TRUE(waitFor([&] {
            holder.waitForReadyRead(20);
            said += holder.readAllStandardOutput();
            return said.contains(kLockHeld);
        }));
    }
    // The program started (again) on a new attachment: the stock-count screen shown.
    void restart()
    {
        later.connect(db->options());
        form = std::make_unique<TfrmInventarization>(later);
        InventarizationLinks links;
        links.canEdit = [] { return true; };
        links.userId = [] { return 1; };
        form->setLinks(links);
        form->show();
        form->FormShow();
    }
    void closeThroughTheScreen()
    {
        dialogs.accept([](QDialog &d) { static_cast<TfrmEndInventarization &>(d).sBitBtn1->click(); });
        form->btnEndInv->click();
    }
    // Closed once: the sheet archived, one write-off of the 2 packs missing, no count running.
    void expectClosedOnce()
    {
        EXPECT_EQ(form->Tag, 0);
        EXPECT_EQ(scalar(QStringLiteral("select gen_id(CUR_INVENTARIZATION, 0) from RDB$DATABASE")).toInt(), 0);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from TBL_INVENTARIZATION")).toInt(), 0);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from TBL_INVENTARIZATION_ARHIVE where INV_ID = %1").arg(kCount)).toInt(), 2);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) || '/' || sum(L.QNT_SALE) from TBL_CHECK C"
                                        " join TBL_CHECK_LINES L on L.CHECK_ID = C.ID"))
                      .toString(),
                  QStringLiteral("1/2.0000"));
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from TBL_PRIHOD_DOC where ID < 0")).toInt(), 1);
        EXPECT_EQ(scalar(QStringLiteral("select QNT_BALANCE from TBL_PRIHOD_DOC_LINES where ID = 1")).toString(), QStringLiteral("4.0000"));
    }

    dbtest::LoopbackServer server = dbtest::LoopbackServer::probe();
    std::unique_ptr<ServerCopy> db;
    fb::Attachment later{dbtest::client()};
    ui::ScopedMessageFake messages;
    ui::ScopedDialogFake dialogs;
    std::unique_ptr<TfrmInventarization> form;
};

}

// Killed while the procedure runs (held up by a stock line another workstation has
// locked): the count still runs on the sheet it had, and closes once.
TEST_F(StockCountCloseAcrossWorkstations, KilledDuringTheProcedureTheCountStillRuns)
{
    {
        fb::Transaction holder(db->attachment());
        fb::Statement lock(db->attachment(), holder, QStringLiteral("update TBL_PRIHOD_DOC_LINES set QNT_INV = QNT_INV where ID = 2"));
        lock.execute();
        QProcess child;
        startChild(child, QStringLiteral("close"));
        ASSERT_TRUE(waitFor([this] { return closeRunsElsewhere(db->attachment()); }));
        child.kill();
        ASSERT_TRUE(child.waitForFinished());
        holder.rollback();
    }
    restart();
    EXPECT_EQ(form->Tag, kCount);
    EXPECT_EQ(form->sheet().rowCount(), 2);
    EXPECT_TRUE(form->btnEndInv->isVisible());
    closeThroughTheScreen();
    EXPECT_TRUE(messages.shown.isEmpty());
    expectClosedOnce();
}

// Killed after the procedure and before the commit: the count has ended but its work
// is undone. The next start offers the count to run again; resumed, it closes once.
TEST_F(StockCountCloseAcrossWorkstations, KilledBeforeTheCommitTheCountIsOfferedAgain)
{
    QProcess child;
    startChild(child, QStringLiteral("close"), true);
    ASSERT_TRUE(child.waitForFinished(120000));
    ASSERT_EQ(child.exitCode(), 86);
    restart();
    ASSERT_EQ(form->Tag, 0);
    // Declined, nothing changes and nothing starts.
    messages.answer(ui::Button::No);
    form->btnStartInv->click();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("Подтверждение"));
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("Продолжить эту инвентаризацию?"))) << messages.shown[0].text.toStdString();
    EXPECT_EQ(form->Tag, 0);
    EXPECT_TRUE(dialogs.dialogs.isEmpty());
    // Accepted: count 5 runs again on its sheet.
    messages.answer(ui::Button::Yes);
    form->btnStartInv->click();
    EXPECT_TRUE(dialogs.dialogs.isEmpty());
    EXPECT_EQ(form->Tag, kCount);
    EXPECT_EQ(form->sheet().rowCount(), 2);
    EXPECT_EQ(scalar(QStringLiteral("select gen_id(CUR_INVENTARIZATION, 0) from RDB$DATABASE")).toInt(), kCount);
    closeThroughTheScreen();
    EXPECT_EQ(messages.shown.size(), 2);
    expectClosedOnce();
    // A closed count is never offered again: the next start opens the start dialog.
    dialogs.reject();
    form->btnStartInv->click();
    EXPECT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(dialogs.dialogs.last(), QStringLiteral("frmStartInventarization"));
}

// Two closes at once, the other workstation's held up first or the screen's: the one
// that comes second waits for the first and, once that has committed, does nothing more.
class TwoClosesAtOnce : public StockCountCloseAcrossWorkstations, public ::testing::WithParamInterface<bool>
{};

TEST_P(TwoClosesAtOnce, TheSecondWaitsAndTheCountClosesOnce)
{
    const bool otherFirst = GetParam();
    restart();
    QProcess holder;
    holdStockLine(holder);
    QProcess other;
    startChild(other, otherFirst ? QStringLiteral("close") : QStringLiteral("close-after-other"));
    if (otherFirst) {
        ASSERT_TRUE(waitFor([this] { return closeRunsElsewhere(db->attachment()); }));
    }
    closeThroughTheScreen();
    ASSERT_TRUE(other.waitForFinished(60000));
    EXPECT_EQ(other.exitCode(), 0);
    ASSERT_TRUE(holder.waitForFinished(60000));
    EXPECT_TRUE(messages.shown.isEmpty());
    expectClosedOnce();
}

INSTANTIATE_TEST_SUITE_P(Orders, TwoClosesAtOnce, ::testing::Values(true, false),
                         [](const auto &info) { return std::string(info.param ? "OtherFirst" : "ScreenFirst"); });
