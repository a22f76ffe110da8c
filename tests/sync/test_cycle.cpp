#include "FakeWebService.h"
#include "SyncFixture.h"

#include "sync/ExchangeCycle.h"
#include "sync/SyncDataModule.h"
#include "sync/SyncTray.h"
#include "sync/UMainFormObmen.h"
#include "data/net/NetTimeouts.h"
#include "data/net/WebServiceAddress.h"
#include "platform/ui/RecordingMessageService.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using fakews::FakeWebService;

namespace {

const QString kComputer = QStringLiteral("ТЕСТ");
const QString kStockRoute = FakeWebService::scriptPath(QStringLiteral("kvd_save_ostatki_list.php"));
const QString kSalesRoute = FakeWebService::scriptPath(QStringLiteral("kvd_save_sales_list.php"));

class Cycle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.listen());
        net::setWebServiceAddress(service.address());
        synctest::seedExchangeData(db);
        TfrmConfig::Options options;
        options.programDir = programDir.path();
        options.computerName = kComputer;
        options.computerId = 4321;
        options.cmdLineParams = {QStringLiteral("DBName=") + db.path()};
        form = std::make_unique<TfrmConfig>(options);
        form->cycle().timer().stop();   // the cycles run when the test says
        setOwn(QStringLiteral("Загрузка_МНН"), QStringLiteral("0"));
    }
    void TearDown() override
    {
        form.reset();
        net::setWebServiceAddress({});
    }
    void setOwn(const QString &key, const QString &value)
    {
        ASSERT_TRUE(form->dataModule().store().SetParam(QStringLiteral("Обмен_") + kComputer, key, value));
    }
    QStringList logTexts() const
    {
        QStringList texts;
        for (int i = 0; i < form->lbLog->count(); ++i)
            texts << form->lbLog->item(i)->text().section(QStringLiteral(": "), 1);
        return texts;
    }

    ui::ScopedMessageFake messages;
    net::ScopedTimeoutCap cap{1500ms};
    FakeWebService service;
    dbtest::TestDatabase db = schematest::templateCopy();
    QTemporaryDir programDir;
    std::unique_ptr<TfrmConfig> form;
};

TEST_F(Cycle, UploadsInOrderAndRearms)
{
    setOwn(QStringLiteral("Период_выгружаемых_продаж"), QStringLiteral("2"));
    form->N1Click();
    const QStringList expected{QStringLiteral("Выгрузка остатков на сервер"), QStringLiteral("Выгружены остатки"),
                               QStringLiteral("Выгрузка продаж от ") + QDate::currentDate().toString("dd.MM.yyyy") +
                                   QStringLiteral(" на сервер"),
                               QStringLiteral("Выгружены продажи на ") + QDate::currentDate().toString("dd.MM.yyyy"),
                               QStringLiteral("Выгрузка продаж от ") +
                                   QDate::currentDate().addDays(-1).toString("dd.MM.yyyy") + QStringLiteral(" на сервер"),
                               QStringLiteral("Выгружены продажи на ") +
                                   QDate::currentDate().addDays(-1).toString("dd.MM.yyyy")};
    EXPECT_EQ(logTexts(), expected);
    EXPECT_EQ(service.requestsTo(kStockRoute).size(), 1);
    EXPECT_EQ(service.requestsTo(kSalesRoute).size(), 2);
    EXPECT_TRUE(service.requestsTo(kStockRoute).first().target.contains("CompID=4321&"));
    EXPECT_TRUE(form->cycle().timer().isActive());
    EXPECT_EQ(form->cycle().timer().interval(), 15 * 60000);
    EXPECT_FALSE(form->cycle().running());
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(Cycle, FailedExchangesAreLoggedWithoutABoxAndRearmed)
{
    enum class Fault { Status500, Stall, Close };
    for (Fault fault : {Fault::Status500, Fault::Stall, Fault::Close}) {
        service.resetRoutes();
        if (fault == Fault::Status500)
            service.setStatus(kStockRoute, 500);
        else if (fault == Fault::Stall)
            service.setStall(kStockRoute, -1);
        else
            service.setCloseWithoutReply(kStockRoute);
        form->lbLog->clear();
        service.clearRequests();
        form->N1Click();
        EXPECT_EQ(logTexts(), (QStringList{QStringLiteral("Выгрузка остатков на сервер"),
                                           QStringLiteral("Ошибка: не удалось выгрузить остатки на сервер")}))
            << int(fault);
        EXPECT_TRUE(service.requestsTo(kSalesRoute).isEmpty());
        EXPECT_TRUE(form->cycle().timer().isActive());
        EXPECT_FALSE(form->cycle().running());
    }
    EXPECT_TRUE(messages.shown.isEmpty());
    // The dialog, opened after the failures, shows one box.
    form->N2Click();
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.shown.size(), 1);
    // Failing again while it is open: still the one box.
    form->N1Click();
    EXPECT_EQ(messages.shown.size(), 1);
    form->hide();
    form->N2Click();
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.shown.size(), 2);   // the failure after the box, at the next opening
    form->hide();
    form->N2Click();
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.shown.size(), 2);
    form->hide();
}

TEST_F(Cycle, ABrokenConnectionIsOpenedAgainByTheNextCycle)
{
    setOwn(QStringLiteral("Выгрузка_продаж"), QStringLiteral("0"));
    form->N1Click();
    ASSERT_TRUE(logTexts().contains(QStringLiteral("Выгружены остатки")));
    db.execute(QStringLiteral("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> current_connection"));
    form->lbLog->clear();
    form->N1Click();
    EXPECT_EQ(logTexts(), (QStringList{QStringLiteral("Выгрузка остатков на сервер"),
                                       QStringLiteral("Выгружены остатки")}));
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(Cycle, IntervalRules)
{
    EXPECT_EQ(ExchangeCycle::intervalMs(0), 0);
    EXPECT_EQ(ExchangeCycle::intervalMs(-5), 0);
    EXPECT_EQ(ExchangeCycle::intervalMs(2), 120000);
    EXPECT_EQ(ExchangeCycle::intervalMs(std::numeric_limits<int>::max()), ExchangeCycle::kMaxIntervalMinutes * 60000);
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
    ExchangeCycle *self = nullptr;
    ExchangeCycle cycle(
        [&] {
            ++runs;
            self->Timer1Timer();   // as a click during the MNN loop's message processing
            throw std::runtime_error("сбой");
        },
        [] { return 1; });
    self = &cycle;
    QStringList failures;
    QObject::connect(&cycle, &ExchangeCycle::failed, [&](const QString &m) { failures << m; });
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
    QSignalSpy quit(form.get(), &TfrmConfig::quitRequested);
    bool animating = false;
    bool quitInside = false;
    QObject::connect(&service, &FakeWebService::requestRecorded, form.get(), [&] {
        if (service.requests().size() != 1)
            return;
        animating = form->tray().animating();
        form->N4Click();   // "Завершить программу" while the first upload runs
        quitInside = !quit.isEmpty();
    });
    form->N1Click();
    EXPECT_TRUE(animating);
    EXPECT_FALSE(quitInside);
    EXPECT_EQ(quit.size(), 1);
    EXPECT_EQ(service.requestsTo(kSalesRoute).size(), 3);   // the remaining uploads ran first
    EXPECT_FALSE(form->tray().animating());
}

TEST_F(Cycle, TheFirstQuitOnlyHidesAVisibleDialog)
{
    QSignalSpy quit(form.get(), &TfrmConfig::quitRequested);
    form->N2Click();
    form->N4Click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(quit.isEmpty());
    form->N4Click();
    EXPECT_EQ(quit.size(), 1);
    EXPECT_FALSE(form->tray().hasIcon());   // no notification area offscreen
}

}
