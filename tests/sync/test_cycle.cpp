/*
 * Runs the exchange form's cycles against a fake web service and a seeded template copy. The
 * fixture starts the service, seeds the data, builds the form with its timer stopped, and each
 * test then triggers a cycle with N1Click, opens the dialog with N2Click or quits with N4Click,
 * and reads the results from the log list, the recorded requests, the timer and the message fake.
 * Settings go into the computer's own section through the form's store, or into the shared section
 * straight through the test's attachment. Several tests loop over cases that reuse one form, so
 * each case depends on the state left by the ones before it.
 */
#include "tests/fakes/webservice/FakeWebService.h"
#include "tests/sync/SyncFixture.h"

#include "sync/ExchangeCycle.h"
#include "sync/SyncDataModule.h"
#include "sync/SyncTray.h"
#include "sync/UMainFormObmen.h"
#include "data/net/NetTimeouts.h"
#include "data/net/WebServiceAddress.h"
#include "platform/ui/RecordingMessageService.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QTcpServer>
#include <QTest>
#include <QListWidget>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using fakews::FakeWebService;

namespace {

// Used both as the form's computer name and in the name of its own settings section, "Обмен_" +
// kComputer.
const QString kComputer = QStringLiteral("ТЕСТ");
const QString kStockRoute = FakeWebService::scriptPath(QStringLiteral("kvd_save_ostatki_list.php"));
const QString kSalesRoute = FakeWebService::scriptPath(QStringLiteral("kvd_save_sales_list.php"));

class Cycle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Order matters: the service must listen and its address be set before the form is made,
        // and the data must be seeded before the form opens the database.
        ASSERT_TRUE(service.listen());
        net::setWebServiceAddress(service.address());
        synctest::seedExchangeData(db);
        options.programDir = programDir.path();
        options.computerName = kComputer;
        options.computerId = 4321;
        // The form finds the test's database file through this command-line style parameter.
        options.cmdLineParams = {QStringLiteral("DBName=") + db.path()};
        makeForm();
        // MNN loading is off by default in these tests; the MNN tests switch it on.
        setOwn(QStringLiteral("Загрузка_МНН"), QStringLiteral("0"));
    }
    void makeForm()
    {
        // The old form is destroyed before the new one is made, so two forms never share the
        // database or the store at once; tests call this again after changing options, which are
        // read at construction.
        form.reset();
        form = std::make_unique<TfrmMainObmen>(options);
        // With the timer stopped, a cycle runs only when a test calls N1Click.
        form->cycle().timer().stop(); // the cycles run when the test says
    }
    void TearDown() override
    {
        // The form goes before the service address is cleared, so nothing of it outlives the
        // fixture's service.
        form.reset();
        net::setWebServiceAddress({});
    }
    // An ASSERT inside this helper returns only from the helper, not from the test that called it.
    void setOwn(const QString &key, const QString &value)
    {
        ASSERT_TRUE(form->dataModule().store().SetParam(QStringLiteral("Обмен_") + kComputer, key, value));
    }
    // section(": ", 1) keeps everything after the first ": ", dropping each log item's prefix;
    // later ": " inside the text, as in "Ошибка: ...", stay.
    QStringList logTexts() const
    {
        QStringList texts;
        for (int i = 0; i < form->lbLog->count(); ++i)
            texts << form->lbLog->item(i)->text().section(QStringLiteral(": "), 1);
        return texts;
    }

    // Members are built in declaration order and destroyed in reverse: the message fake and
    // timeout cap outlive the form, and the database and program folder exist before the form is
    // made.
    ui::ScopedMessageFake messages;
    net::ScopedTimeoutCap cap{1500ms};
    FakeWebService service;
    // Every test works on its own copy of the template file.
    dbtest::TestDatabase db = schematest::templateCopy();
    QTemporaryDir programDir;
    TfrmMainObmen::Options options;
    std::unique_ptr<TfrmMainObmen> form;
};

TEST_F(Cycle, UploadsInOrderAndRearms)
{
    // A period of 2 gives two sales days, today and yesterday, uploaded newest first after the
    // stock.
    setOwn(QStringLiteral("Период_выгружаемых_продаж"), QStringLiteral("2"));
    form->N1Click();
    const QStringList expected{QStringLiteral("Выгрузка остатков на сервер"),
                               QStringLiteral("Выгружены остатки"),
                               QStringLiteral("Выгрузка продаж от ") + QDate::currentDate().toString("dd.MM.yyyy") + QStringLiteral(" на сервер"),
                               QStringLiteral("Выгружены продажи на ") + QDate::currentDate().toString("dd.MM.yyyy"),
                               QStringLiteral("Выгрузка продаж от ") + QDate::currentDate().addDays(-1).toString("dd.MM.yyyy") + QStringLiteral(" на сервер"),
                               QStringLiteral("Выгружены продажи на ") + QDate::currentDate().addDays(-1).toString("dd.MM.yyyy")};
    EXPECT_EQ(logTexts(), expected);
    EXPECT_EQ(service.requestsTo(kStockRoute).size(), 1);
    EXPECT_EQ(service.requestsTo(kSalesRoute).size(), 2);
    // The computer id from the options goes into the stock request's query.
    EXPECT_TRUE(service.requestsTo(kStockRoute).first().target.contains("CompID=4321&"));
    EXPECT_TRUE(form->cycle().timer().isActive());
    // No interval key is set by this test, and the timer is re-armed at 15 minutes, 900000 ms.
    EXPECT_EQ(form->cycle().timer().interval(), 15 * 60000);
    EXPECT_FALSE(form->cycle().running());
    EXPECT_TRUE(messages.shown.isEmpty());
}

// The sales of the default three days, each sent or refused.
QStringList salesLog(bool refused)
{
    // k = 0, 1, 2 gives today and the two days before, each logged as a start line followed by a
    // success or refusal line.
    QStringList lines;
    for (int k = 0; k < 3; ++k) {
        const QString day = QDate::currentDate().addDays(-k).toString("dd.MM.yyyy");
        lines << QStringLiteral("Выгрузка продаж от ") + day + QStringLiteral(" на сервер")
              << (refused ? QStringLiteral("Ошибка: не удалось выгрузить продажи от ") + day + QStringLiteral(" на сервер")
                          : QStringLiteral("Выгружены продажи на ") + day);
    }
    return lines;
}

// An address on loopback where nothing listens.
QString closedAddress()
{
    // Binding to port 0 takes a free port from the system; closing the probe leaves that port
    // without a listener.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

// A script that answers with an error is logged and the cycle goes on; only a
// service that cannot be reached (no connection, no reply in time) ends it.
TEST_F(Cycle, FailedExchangesAreLoggedWithoutABoxAndRearmed)
{
    // Stock failures by status 500 or a closed connection are logged and the three sales days
    // still go out; a sales 500 refuses each day; a stall past the 1500 ms cap or no connection at
    // all ends the cycle after the stock step with no sales posts.
    enum class Fault {
        Status500,
        Close,
        SalesStatus500,
        Stall,
        NoConnection
    };
    const QStringList stockSent{QStringLiteral("Выгрузка остатков на сервер"), QStringLiteral("Выгружены остатки")};
    const QStringList stockFailed{QStringLiteral("Выгрузка остатков на сервер"), QStringLiteral("Ошибка: не удалось выгрузить остатки на сервер")};
    const struct
    {
        Fault fault;
        QStringList log;
        int salesPosts;
    } cases[] = {
        {Fault::Status500, stockFailed + salesLog(false), 3},
        {Fault::Close, stockFailed + salesLog(false), 3},
        {Fault::SalesStatus500, stockSent + salesLog(true), 3},
        {Fault::Stall, stockFailed, 0},
        {Fault::NoConnection, stockFailed, 0},
    };
    for (const auto &c : cases) {
        // Each case starts from clean routes, an empty log and no recorded requests, and the real
        // address is restored after the cycle so the next case can reach the service.
        service.resetRoutes();
        if (c.fault == Fault::Status500)
            service.setStatus(kStockRoute, 500);
        else if (c.fault == Fault::Close)
            service.setCloseWithoutReply(kStockRoute);
        else if (c.fault == Fault::SalesStatus500)
            service.setStatus(kSalesRoute, 500);
        else if (c.fault == Fault::Stall)
            service.setStall(kStockRoute, -1);
        else
            net::setWebServiceAddress(closedAddress());
        form->lbLog->clear();
        service.clearRequests();
        form->N1Click();
        net::setWebServiceAddress(service.address());
        EXPECT_EQ(logTexts(), c.log) << int(c.fault);
        EXPECT_EQ(service.requestsTo(kSalesRoute).size(), c.salesPosts) << int(c.fault);
        EXPECT_TRUE(form->cycle().timer().isActive());
        EXPECT_FALSE(form->cycle().running());
    }
    // None of the failing cycles showed a box while the dialog was hidden.
    EXPECT_TRUE(messages.shown.isEmpty());
    // The dialog, opened after the failures, shows one box.
    form->N2Click();
    // The box is shown through the event loop, so events are processed before it is counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.shown.size(), 1);
    // Failing again while it is open: still the one box.
    service.setStatus(kStockRoute, 500);
    form->N1Click();
    EXPECT_EQ(messages.shown.size(), 1);
    form->hide();
    form->N2Click();
    QCoreApplication::processEvents();
    // The failure that happened while the first box was up shows at the next opening, and a third
    // opening with no new failure adds nothing.
    EXPECT_EQ(messages.shown.size(), 2); // the failure after the box, at the next opening
    form->hide();
    form->N2Click();
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.shown.size(), 2);
    form->hide();
}

// A stalled MNN script: two time-outs in a row end the MNN step, the sales still
// go out, and the next cycle asks those names first.
TEST_F(Cycle, TwoMnnTimeOutsInARowEndTheMnnStep)
{
    // A 400 ms cap so each stalled MNN request times out quickly.
    const net::ScopedTimeoutCap shortWait{400ms};
    const QString mnnRoute = FakeWebService::scriptPath(QStringLiteral("get_mnn_by_tn.php"));
    const QString gaveUp = QStringLiteral("Ошибка: сервер не ответил на запросы МНН; загрузка МНН продолжится при следующем обмене");
    QStringList names{QStringLiteral("delete from TBL_TRADE_NAME")};
    for (int id = 1; id <= 5; ++id)
        names << QStringLiteral("insert into TBL_TRADE_NAME (SERVER_ID, TRADE_NAME) values (%1, 'N%1')").arg(id);
    db.execute(names);
    setOwn(QStringLiteral("Загрузка_МНН"), QStringLiteral("1"));
    setOwn(QStringLiteral("Выгрузка_остатков"), QStringLiteral("0"));
    // An empty 200 reply gives no MNN, so every name stays waiting to be asked.
    service.setReply(mnnRoute, {200, QByteArray()}); // answered, but no MNN: every name stays to ask
    std::vector<bool> stalls;                        // per MNN request; answered beyond the list
    int asked = 0;
    // Runs on each recorded request; for MNN requests it sets the route's stall from
    // stalls[asked], so indices past the list answer at once. The form as context object ends the
    // connection with the form.
    QObject::connect(&service, &FakeWebService::requestRecorded, form.get(), [&] {
        if (!service.requests().last().target.startsWith(mnnRoute.toUtf8()))
            return;
        const bool stall = asked < int(stalls.size()) && stalls[size_t(asked)];
        service.route(mnnRoute).stallMs = stall ? -1 : 0;
        ++asked;
    });
    const auto firstAsked = [&] {
        const QList<fakews::RecordedRequest> requests = service.requestsTo(mnnRoute);
        return requests.isEmpty() ? QByteArray() : requests.first().queryValue("tn").value_or(QByteArray());
    };
    // Cases run in sequence on one form. {T,T,T}: two stalls in a row end the step after 2
    // requests. {T,T}: starts again at N1. {T,F,T,T}: N1 stalls, N2 answers, N3 and N4 stall, so 4
    // requests. {T,F,T,F,F}: no two stalls in a row, all 5 names asked, starting at N3 because N2
    // was the last name answered before.
    const struct
    {
        std::vector<bool> stalls;
        int requests;
        bool ended;
        QByteArray first; // the name asked first
    } cases[] = {
        {{true, true, true}, 2, true, "N1"},
        {{true, true}, 2, true, "N1"}, // the next cycle starts again with the unanswered names
        {{true, false, true, true}, 4, true, "N1"},
        {{true, false, true, false, false}, 5, false, "N3"}, // after the last name answered
    };
    for (const auto &c : cases) {
        stalls = c.stalls;
        asked = 0;
        service.clearRequests();
        form->lbLog->clear();
        form->N1Click();
        EXPECT_EQ(service.requestsTo(mnnRoute).size(), c.requests);
        EXPECT_EQ(firstAsked(), c.first);
        EXPECT_EQ(logTexts().contains(gaveUp), c.ended) << logTexts().join('\n').toStdString();
        // In every case the three sales days still go out.
        EXPECT_EQ(service.requestsTo(kSalesRoute).size(), 3);
    }
}

// A slow MNN script that answers every name within the time-out: the MNN step
// stops when its time is spent, the sales go out in the same cycle, and the next
// cycle asks the names not asked yet first, each name once before any again.
TEST_F(Cycle, ASlowMnnScriptStopsAtTheBudgetAndTheSalesGoOut)
{
    // Options are read when the form is built, so the form is made again after the budget changes.
    options.mnnTimeBudget = 1000ms;
    makeForm();
    const QString mnnRoute = FakeWebService::scriptPath(QStringLiteral("get_mnn_by_tn.php"));
    QStringList names{QStringLiteral("delete from TBL_TRADE_NAME")};
    for (int id = 1; id <= 20; ++id)
        names << QStringLiteral("insert into TBL_TRADE_NAME (SERVER_ID, TRADE_NAME) values (%1, 'N%1')").arg(id);
    db.execute(names);
    setOwn(QStringLiteral("Загрузка_МНН"), QStringLiteral("1"));
    setOwn(QStringLiteral("Выгрузка_остатков"), QStringLiteral("0"));
    service.setReply(mnnRoute, {200, QByteArray()}); // answered, but no MNN: every name stays to ask
    // 300 ms stalls within a 1000 ms budget allow about three requests per cycle; the bounds of 2
    // to 5 leave room for timing.
    service.setStall(mnnRoute, 300);                 // well inside the time-out
    const QString outOfTime = QStringLiteral("Время загрузки МНН в этом обмене истекло; остальные наименования будут запрошены при следующем обмене");
    QList<QByteArray> asked;
    // Over three cycles the asked names must continue N1, N2, ... across cycles, each asked once,
    // and never pass the 20 seeded names.
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        service.clearRequests();
        form->lbLog->clear();
        form->N1Click();
        const QList<fakews::RecordedRequest> requests = service.requests();
        const QList<fakews::RecordedRequest> mnn = service.requestsTo(mnnRoute);
        EXPECT_GE(mnn.size(), 2);
        EXPECT_LE(mnn.size(), 5);
        for (const fakews::RecordedRequest &r : mnn)
            asked << r.queryValue("tn").value_or(QByteArray());
        EXPECT_TRUE(logTexts().contains(outOfTime)) << logTexts().join('\n').toStdString();
        ASSERT_EQ(service.requestsTo(kSalesRoute).size(), 3);
        // The last request of the cycle is a sales upload, so the MNN step ran before the sales.
        EXPECT_TRUE(requests.last().target.startsWith(kSalesRoute.toUtf8())) << "the sales go out after the MNN step";
    }
    ASSERT_LE(asked.size(), 20);
    for (int i = 0; i < asked.size(); ++i)
        EXPECT_EQ(asked[i], "N" + QByteArray::number(i + 1)) << "in turn, none twice";
}

// KvironDesk changes the shared settings over its own attachment while the
// dialog is hidden and while it is open: the dialog shows the new values and
// writes back only what its user changed.
TEST_F(Cycle, TheDialogWritesBackOnlyWhatItsUserChanged)
{
    // Writes the shared 'Params' section straight through the test's attachment, as KvironDesk
    // would, bypassing the form.
    const auto deskWrites = [&](const QString &key, const QString &value) {
        db.execute(QStringLiteral("update or insert into TBL_PROG_PARAMS (ITEM_NAME, PARAM_NAME, VALUE_PARAM)"
                                  " values ('Params', '%1', '%2') matching (ITEM_NAME, PARAM_NAME)")
                       .arg(key, value));
    };
    const auto stored = [&](const QString &section, const QString &key) {
        return db
            .scalar(QStringLiteral("select VALUE_PARAM from TBL_PROG_PARAMS where ITEM_NAME = '%1'"
                                   " and PARAM_NAME = '%2'")
                        .arg(section, key))
            .toString();
    };
    const QString point = QStringLiteral("Код_торгового_зала");
    const QString closed = QStringLiteral("Start_Data_Work");
    // The own-section period of 5, set through the dialog, must also stay stored through each
    // step.
    const auto expectStored = [&](const QString &code, const QString &date) {
        EXPECT_EQ(stored(QStringLiteral("Params"), point), code);
        EXPECT_EQ(stored(QStringLiteral("Params"), closed), date);
        EXPECT_EQ(stored(QStringLiteral("Обмен_") + kComputer, QStringLiteral("Период_выгружаемых_продаж")), QStringLiteral("5"));
    };
    deskWrites(point, QStringLiteral("101"));
    deskWrites(closed, QStringLiteral("05.12.2026"));

    // Opening the dialog reads 101 and 05.12.2026; the desk then changes both, the user changes
    // only the period, and hiding writes back just the period, so the desk's 202 and 10.12.2026
    // survive.
    form->N2Click();
    EXPECT_EQ(form->edtPointCode->text(), QStringLiteral("101"));
    EXPECT_EQ(form->dtNakladClosed->date(), QDate(2026, 12, 5));
    deskWrites(point, QStringLiteral("202"));
    deskWrites(closed, QStringLiteral("10.12.2026"));
    form->edtCountSalesDay->setValue(5);
    form->hide();
    expectStored(QStringLiteral("202"), QStringLiteral("10.12.2026"));

    // What the user types is written; the date KvironDesk moved meanwhile stays.
    form->N2Click();
    EXPECT_EQ(form->edtPointCode->text(), QStringLiteral("202"));
    form->edtPointCode->selectAll();
    // Typing 303 makes the code a user change, so hiding writes it, while the date the desk moved
    // to 14.12.2026 stays.
    QTest::keyClicks(form->edtPointCode, QStringLiteral("303"));
    deskWrites(closed, QStringLiteral("14.12.2026"));
    form->hide();
    expectStored(QStringLiteral("303"), QStringLiteral("14.12.2026"));

    // "Проверить немедленно" with the dialog open: the cycle reads KvironDesk's
    // new date, keeps the code being typed and uploads with it.
    form->N2Click();
    form->edtPointCode->selectAll();
    QTest::keyClicks(form->edtPointCode, QStringLiteral("404"));
    deskWrites(closed, QStringLiteral("15.12.2026"));
    service.clearRequests();
    // A cycle with the dialog open reloads the desk's date into the date edit but leaves the typed
    // code, and the stock request carries PointID 404.
    form->N1Click();
    EXPECT_EQ(form->edtPointCode->text(), QStringLiteral("404"));
    EXPECT_EQ(form->dtNakladClosed->date(), QDate(2026, 12, 15));
    ASSERT_EQ(service.requestsTo(kStockRoute).size(), 1);
    EXPECT_EQ(service.requestsTo(kStockRoute).first().queryValue("PointID"), QByteArray("404"));
    deskWrites(closed, QStringLiteral("16.12.2026"));
    form->hide();
    // The desk's later 16.12.2026 survives the hide, and the typed 404 is written.
    expectStored(QStringLiteral("404"), QStringLiteral("16.12.2026"));
}

TEST_F(Cycle, ABrokenConnectionIsOpenedAgainByTheNextCycle)
{
    setOwn(QStringLiteral("Выгрузка_продаж"), QStringLiteral("0"));
    form->N1Click();
    ASSERT_TRUE(logTexts().contains(QStringLiteral("Выгружены остатки")));
    // Deletes every attachment other than the test's own, the form's included, so the next cycle
    // finds its connection broken.
    db.execute(QStringLiteral("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> current_connection"));
    form->lbLog->clear();
    form->N1Click();
    // The second cycle reconnects and uploads the stock again without showing a box.
    EXPECT_EQ(logTexts(), (QStringList{QStringLiteral("Выгрузка остатков на сервер"), QStringLiteral("Выгружены остатки")}));
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(Cycle, IntervalRules)
{
    // Minutes times 60000, with zero or negative giving 0 and anything above kMaxIntervalMinutes
    // clamped to it; for example 2 gives 120000.
    EXPECT_EQ(ExchangeCycle::intervalMs(0), 0);
    EXPECT_EQ(ExchangeCycle::intervalMs(-5), 0);
    EXPECT_EQ(ExchangeCycle::intervalMs(2), 120000);
    EXPECT_EQ(ExchangeCycle::intervalMs(std::numeric_limits<int>::max()), ExchangeCycle::kMaxIntervalMinutes * 60000);
    // With an interval of 0 and both uploads off, the cycle leaves the timer unarmed and the
    // dialog's spin box shows 0.
    setOwn(QStringLiteral("Обмен_каждые_мин"), QStringLiteral("0"));
    setOwn(QStringLiteral("Выгрузка_продаж"), QStringLiteral("0"));
    setOwn(QStringLiteral("Выгрузка_остатков"), QStringLiteral("0"));
    form->N1Click();
    EXPECT_FALSE(form->cycle().timer().isActive());
    EXPECT_EQ(form->edtTimeoutPeriod->value(), 0);
}

TEST(CycleFlag, ASecondCycleCannotStartInsideTheFirst)
{
    int runs = 0;
    // The body needs the cycle itself, so it captures this pointer by reference and it is set once
    // the cycle exists.
    ExchangeCycle *self = nullptr;
    ExchangeCycle cycle(
        [&] {
            ++runs;
            // The nested call must not start a second run, so runs stays at 1.
            self->Timer1Timer(); // as a click during the MNN loop's message processing
            throw std::runtime_error("сбой");
        },
        [] { return 1; });
    self = &cycle;
    QStringList failures;
    QObject::connect(&cycle, &ExchangeCycle::failed, [&](const QString &m) { failures << m; });
    // The body's exception becomes one failed signal with its message, and the timer is re-armed
    // from the interval function's 1 minute, 60000 ms.
    cycle.Timer1Timer();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(failures, QStringList{QStringLiteral("сбой")});
    EXPECT_EQ(cycle.timer().interval(), 60000);
    EXPECT_TRUE(cycle.timer().isActive());
}

}

namespace {

TEST_F(Cycle, QuittingWaitsForTheRunningCycle)
{
    QSignalSpy quit(form.get(), &TfrmMainObmen::quitRequested);
    bool animating = false;
    bool quitInside = false;
    // Reacts only to the first recorded request, so the quit is asked while the first upload of
    // the cycle is still running.
    QObject::connect(&service, &FakeWebService::requestRecorded, form.get(), [&] {
        if (service.requests().size() != 1)
            return;
        animating = form->tray().animating();
        form->N4Click(); // "Завершить программу" while the first upload runs
        quitInside = !quit.isEmpty();
    });
    form->N1Click();
    EXPECT_TRUE(animating);
    // The quit is not emitted inside the running cycle but once after it, when the remaining
    // uploads have gone out and the tray has stopped animating.
    EXPECT_FALSE(quitInside);
    EXPECT_EQ(quit.size(), 1);
    EXPECT_EQ(service.requestsTo(kSalesRoute).size(), 3); // the remaining uploads ran first
    EXPECT_FALSE(form->tray().animating());
}

TEST_F(Cycle, TheFirstQuitOnlyHidesAVisibleDialog)
{
    QSignalSpy quit(form.get(), &TfrmMainObmen::quitRequested);
    form->N2Click();
    // With the dialog visible, the first quit only hides it; the second one emits quitRequested.
    form->N4Click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(quit.isEmpty());
    form->N4Click();
    EXPECT_EQ(quit.size(), 1);
    EXPECT_FALSE(form->tray().hasIcon()); // no notification area offscreen
}

}
