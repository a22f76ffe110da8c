// The invoice import and the MNN loading in the running main window.
#include "tests/workplace/main/DeskStart.h"
#include "tests/workplace/support/ReceiptKeys.h"
#include "data/db/UData.h"
#include "data/net/NetTimeouts.h"
#include "data/stock/StockRowsModel.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridView.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/LongTaskGuard.h"
#include "platform/ui/ElidedLabel.h"
#include "tests/common/TestEnv.h"
#include "workplace/main/DeskScreens.h"
#include "workplace/stock/UFormAssortiment.h"
#include "workplace/receipt/UFormCheck.h"
#include "workplace/config/UFormConfig.h"
#include "workplace/main/UMainForm.h"
#include "workplace/config/FileNameEdit.h"
#include "workplace/config/InvoiceImportRun.h"
#include "workplace/model/DeskModel.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

// Polls the condition until it holds or ms milliseconds pass. Each round lets events run, up to 20
// ms, then waits 10 ms, so timers and queued work can finish. It returns false on timeout, so
// callers assert on it.
bool waitFor(const std::function<bool()> &done, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(10);
    }
    return true;
}

class InvoiceDesk : public DeskStart
{
protected:
    void SetUp() override
    {
        // The import folder is made empty under the fixture's folder before any test starts the
        // program.
        DeskStart::SetUp();
        importDir = folder.filePath("import");
        QDir().mkpath(importDir);
    }

    // The program's start with its screens, and a login of a user who may sell and configure.
    void startAndLogin()
    {
        addUser(10, "Админ", "4711", rightsOf({Right::EN_CHECK_VIEW, Right::EN_CHECK_EDIT, Right::WITH_KKM_PAY, Right::EN_CONFIG_VIEW, Right::EN_CONFIG_EDIT}));
        start();
        screens = desk::createScreens(*window);
        window->show();
        login("4711");
        ASSERT_EQ(activeTab(), "Чек кассы") << messages.texts().join("|").toStdString();
        // The login's import found no folder set; the user sets it on the settings form.
        ASSERT_TRUE(timer()->isActive());
        // Only the field texts are set, without saving. The tests expect the import to use the
        // folder field as it stands, and the point code "101" must match an invoice's PointID.
        frmConfig->edtDirImport->setText(importDir);
        frmConfig->edtPointCode->setText("101");
    }
    void drop(const QString &fixture, const QString &as = {})
    {
        ASSERT_TRUE(QFile::copy(testenv::fixture("invoices/" + fixture), QDir(importDir).filePath(as.isEmpty() ? fixture : as)));
    }
    // A file gone from the folder means the run consumed it: imported, or deleted unimported as in
    // the closed-period test.
    bool inFolder(const QString &name) const { return QFile::exists(QDir(importDir).filePath(name)); }
    QTimer *timer() const { return window->model()->importTimer().TimerImportExport; }
    // The timer's turns come quickly in the test.
    void speedUpTimer()
    {
        // A 50 ms interval makes turns quick. Tests set 60000 ms afterwards so that no turn runs
        // during later checks.
        timer()->setInterval(50);
        timer()->start();
    }

    QString importDir;
    DeskScreens screens;
};

TEST_F(InvoiceDesk, DroppedInvoiceIsImportedByTheTimerFoundOnTheStockScreenAndSold)
{
    startAndLogin();
    drop("nakl_good.xml");
    speedUpTimer();
    ASSERT_TRUE(waitFor([this] { return !inFolder("nakl_good.xml"); })) << messages.texts().join("|").toStdString();
    EXPECT_EQ(window->statusPanelText(0), "Загружено 1 накладных");
    EXPECT_TRUE(timer()->isActive());
    timer()->setInterval(60000);
    // The recount after the run rebuilt the connection's stock snapshot.
    {
        // The stock rows are counted in their own transaction, which is committed before the
        // screens are used.
        fb::Transaction tr(window->data()->DB);
        fb::Statement snapshot(window->data()->DB, tr, "select count(*) from TBL_ASSORTIMENT where ID in (600001, 600002)");
        EXPECT_EQ(snapshot.executeScalar().toInt(), 2);
        snapshot.close();
        tr.commit();
    }

    // The stock screen: the recount rebuilt the list; the cashier searches the name.
    window->switchToTab(tabs::Tab::Assortiment);
    TfrmAssortiment *stock = screens.assortiment;
    ASSERT_TRUE(stock->isVisible());
    stock->edtFindByName->setText("йод");
    // Called directly so the search runs now instead of after the find timer's delay.
    stock->TimerFindTimer();
    const int row = stock->list().rowOfId(600002);
    ASSERT_GE(row, 0);
    EXPECT_EQ(stock->list().value(row, "TRADE_NAME").toString(), "Йод р-р 5% 10мл");

    // The receipt: the barcode scanned, cash paid through the test register.
    window->switchToTab(tabs::Tab::Check);
    TfrmCheck *check = screens.check;
    ASSERT_TRUE(receiptkeys::scan(*check, "4600000000015"));
    // Tag holds the id of the receipt the scan created; a positive id shows a receipt exists.
    const int id = check->Tag;
    ASSERT_GT(id, 0) << messages.texts().join("|").toStdString();
    QTest::keyClicks(check->edtNal, "50");
    check->btnPay->click();
    EXPECT_EQ(scalarOf(QStringLiteral("select STATE_CHECK from TBL_CHECK where ID = %1").arg(id)).toInt(), 3);
    EXPECT_EQ(scalarOf(QStringLiteral("select PRIHOD_DOC_TOVAR from TBL_CHECK_LINES where CHECK_ID = %1").arg(id)).toInt(), 600002);
    EXPECT_DOUBLE_EQ(scalarOf("select QNT_BALANCE from TBL_PRIHOD_DOC_LINES where ID = 600002").toDouble(), 11);
}

TEST_F(InvoiceDesk, TimerSkipsItsTurnDuringALongTaskAndReportsAFailureOnce)
{
    startAndLogin();
    drop("nakl_long_field.xml");
    drop("NAKL_UP.XML");
    {
        // While the guard lives, turns skip their run, so NAKL_UP.XML stays and the timer stays
        // active.
        LongTaskGuard busy;
        speedUpTimer();
        QTest::qWait(300);
        EXPECT_TRUE(inFolder("NAKL_UP.XML"));
        EXPECT_TRUE(timer()->isActive());
    }
    // Once the guard is gone, a turn imports NAKL_UP.XML. nakl_long_field.xml fails and stays in
    // the folder for every later turn.
    ASSERT_TRUE(waitFor([this] { return !inFolder("NAKL_UP.XML"); }));
    QTest::qWait(300); // more turns with the failing file still there
    timer()->setInterval(60000);
    EXPECT_TRUE(timer()->isActive());
    EXPECT_TRUE(inFolder("nakl_long_field.xml"));
    QStringList errors;
    for (const ui::Message &message : messages.shown)
        if (message.caption == "Ошибка")
            errors << message.text;
    // However many turns met the failing file, exactly one error message is expected.
    ASSERT_EQ(errors.size(), 1) << errors.join("|").toStdString();
    EXPECT_TRUE(errors[0].startsWith("Не удалось загрузить накладные:\r\nnakl_long_field.xml: ")) << errors[0].toStdString();

    // The button shows it again: the user asked.
    EXPECT_EQ(frmConfig->btnImportExecute->text(), "Выполнить импорт данных");
    // A click by the user shows the failure again, even though the timer already reported it.
    frmConfig->btnImportExecute->click();
    EXPECT_EQ(messages.shown.last().caption, "Ошибка");
    EXPECT_TRUE(timer()->isActive());
}

TEST_F(InvoiceDesk, ButtonAndHotKeyEntryImportAtOnceAndEmptyFolderMeansNoRun)
{
    startAndLogin();
    // With the folder field empty, the button imports nothing. NAKL_UP.XML in the working folder
    // must also be left alone, as the successful remove below shows.
    frmConfig->edtDirImport->setText(QString());
    drop("nakl_good.xml");
    QFile::copy(testenv::fixture("invoices/NAKL_UP.XML"), QDir::current().filePath("NAKL_UP.XML"));
    frmConfig->btnImportExecute->click();
    EXPECT_TRUE(inFolder("nakl_good.xml"));
    EXPECT_TRUE(QFile::remove(QDir::current().filePath("NAKL_UP.XML")));

    frmConfig->edtDirImport->setText(importDir);
    // The same import the hot key runs. It imports at once without waiting for the timer, and the
    // invoice has two lines.
    window->model()->services().importNow();
    EXPECT_FALSE(inFolder("nakl_good.xml"));
    EXPECT_EQ(window->statusPanelText(0), "Загружено 1 накладных");
    EXPECT_EQ(scalarOf("select count(*) from TBL_PRIHOD_DOC_LINES where PRIHOD_DOC_ID = 5001").toInt(), 2);
}

// After a stock count moved the start date of work, a supplier's invoice of that day
// arrives: it is deleted unimported, and the status bar says which and why.
TEST_F(InvoiceDesk, InvoiceDeletedForTheClosedPeriodIsToldInTheStatusBar)
{
    startAndLogin();
    // Stopped so that only the button runs the import.
    timer()->stop();
    frmConfig->dtNakladClosed->setDate(QDate(2026, 3, 10));
    QFile file(QDir(importDir).filePath("nakl_late.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Written in Windows-1251 as its XML header declares. PointID 101 matches the point code set
    // in startAndLogin, and the date equals the start date set above.
    file.write(sys::toWindows1251(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?><Накладная PointID=\"101\"><Заголовок><ID>5101</ID>"
                                                 "<DATA_DOC>10.03.2026</DATA_DOC><DISTRIB_NUM>ФО-5101</DISTRIB_NUM><DISTRIB_NAME>Фармоптторг</DISTRIB_NAME>"
                                                 "</Заголовок><Строки><Строка><TRADE_NAME_ID>7101</TRADE_NAME_ID><ID>610001</ID><QNT>3</QNT></Строка>"
                                                 "</Строки></Накладная>")));
    file.close();

    frmConfig->btnImportExecute->click();
    EXPECT_FALSE(inFolder("nakl_late.xml"));
    EXPECT_EQ(scalarOf("select count(*) from TBL_PRIHOD_DOC where ID = 5101").toInt(), 0);
    // "не позже" covers an equal date, so an invoice of 10.03.2026 against a start date of
    // 10.03.2026 is deleted. Only the status bar tells it; no message box opens.
    EXPECT_EQ(window->statusPanelText(0), "Накладная № ФО-5101 от 10.03.2026 поставщика «Фармоптторг» удалена без "
                                          "загрузки: её дата не позже даты начала работы 10.03.2026");
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("|").toStdString();
}

TEST_F(InvoiceDesk, LoadMnnButtonStoresAnswersWithProgressAndIgnoresASecondTask)
{
    // Every existing name gets an MNN first; only the two inserted names, one without an MNN and
    // one with a blank MNN, are asked about, hence 2 requests and a progress maximum of 2.
    execute("update TBL_TRADE_NAME set MNN_NAME = 'есть'");
    execute("insert into TBL_TRADE_NAME (SERVER_ID, TRADE_NAME) values (9101, 'Аспирин')");
    execute("insert into TBL_TRADE_NAME (SERVER_ID, TRADE_NAME, MNN_NAME) values (9102, 'Упса', ' ')");
    startAndLogin();
    const QString route = fakews::FakeWebService::scriptPath("get_mnn_by_tn.php");
    {
        LongTaskGuard busy;
        // Clicked while another long task runs, the loading makes no request at all.
        frmConfig->sBitBtn2->click();
    }
    EXPECT_TRUE(service.requestsTo(route).isEmpty());

    frmConfig->sBitBtn2->click();
    EXPECT_EQ(service.requestsTo(route).size(), 2);
    EXPECT_EQ(window->ProgressBar->maximum(), 2);
    EXPECT_EQ(window->ProgressBar->value(), 2);
    EXPECT_EQ(scalarOf("select count(*) from TBL_TRADE_NAME where MNN_NAME = 'Ацетилсалициловая кислота'").toInt(), 2);
    EXPECT_FALSE(LongTaskGuard::isRunning());
}

// The same text the status bar shows for a missing import folder.
QString missingFolderText(const QString &folder) { return QStringLiteral("Каталог импорта не найден: ") + folder; }

TEST_F(InvoiceDesk, TimerTellsAMissingFolderOnceWhileItIsMissing)
{
    startAndLogin();
    const QString missing = folder.filePath("обмен/import");
    frmConfig->edtDirImport->setText(missing);
    speedUpTimer();
    // The first turn that meets the missing folder writes the status, and the folder is not
    // created by the run.
    ASSERT_TRUE(waitFor([&] { return window->statusPanelText(0) == missingFolderText(missing); })) << window->statusPanelText(0).toStdString();
    EXPECT_FALSE(QDir(missing).exists());

    // Later turns do not say it again.
    window->setStatusPanelText(0, "другое");
    // Later turns while the folder stays missing leave the status as it is and show no message.
    QTest::qWait(300);
    EXPECT_EQ(window->statusPanelText(0), "другое");
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("|").toStdString();

    // The user's button says it again.
    frmConfig->btnImportExecute->click();
    EXPECT_EQ(window->statusPanelText(0), missingFolderText(missing));

    // The folder made, the invoice in it is imported; gone again, it is told again.
    ASSERT_TRUE(QDir().mkpath(missing));
    ASSERT_TRUE(QFile::copy(testenv::fixture("invoices/nakl_good.xml"), QDir(missing).filePath("nakl_good.xml")));
    ASSERT_TRUE(waitFor([this] { return window->statusPanelText(0) == "Загружено 1 накладных"; })) << window->statusPanelText(0).toStdString();
    ASSERT_TRUE(QDir(missing).removeRecursively());
    // Once the folder is removed again after a successful run, a turn tells it again.
    ASSERT_TRUE(waitFor([&] { return window->statusPanelText(0) == missingFolderText(missing); })) << window->statusPanelText(0).toStdString();
    timer()->setInterval(60000);
}

// The message with the folder's path is seen whole in the status bar of the
// main window at the sizes of the tills' screens.
TEST_F(InvoiceDesk, AMissingFolderIsReadWholeInTheStatusBar)
{
    startAndLogin();
    const QString missing = folder.filePath(QStringLiteral("обмен с поставщиками/накладные/import"));
    frmConfig->edtDirImport->setText(missing);
    frmConfig->btnImportExecute->click();
    auto *panel = window->findChild<QLabel *>(QStringLiteral("StatusPanel0"));
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->text(), missingFolderText(missing));
    for (const QSize size : {QSize(1024, 700), QSize(1366, 768)}) {
        // A maximized window ignores resize, so the normal state is set first. Posted events are
        // then sent so the layout takes the new width before measuring.
        window->setWindowState(Qt::WindowNoState);
        window->resize(size);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        ASSERT_EQ(window->width(), size.width());
        // The panel's width must hold the whole text's advance, so nothing is cut at either till
        // size.
        EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(panel->text())) << size.width() << " " << panel->text().toStdString();
        EXPECT_EQ(panel->toolTip(), panel->text());
    }
}

// A message with a folder's path too long for the status bar of a 1024 px window is
// shown with "…" in the middle, its start and the folder's last part kept and the
// tooltip whole; a wide window shows it whole.
TEST_F(InvoiceDesk, ALongMissingFolderIsElidedInTheStatusBarOfANarrowWindow)
{
    startAndLogin();
    const QString missing = folder.filePath(QStringLiteral("обмен с поставщиками аптеки/накладные поставщиков за текущий месяц/import"));
    const QString text = missingFolderText(missing);
    // The text must stay long enough that the 1024 px window has to elide it, while the 1920 px
    // one shows it whole.
    ASSERT_GE(text.size(), 113);
    frmConfig->edtDirImport->setText(missing);
    frmConfig->btnImportExecute->click();
    auto *panel = window->findChild<ui::ElidedLabel *>(QStringLiteral("StatusPanel0"));
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->text(), text);
    const struct
    {
        QSize size;
        bool whole;
    } windows[] = {{QSize(1024, 700), false}, {QSize(1920, 1080), true}};
    for (const auto &shown : windows) {
        SCOPED_TRACE(shown.size.width());
        window->setWindowState(Qt::WindowNoState);
        window->resize(shown.size);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        ASSERT_EQ(window->width(), shown.size.width());
        EXPECT_EQ(panel->toolTip(), text);
        // statusPanelText and the tooltip give the whole text; only shownText, what is drawn, is
        // shortened.
        EXPECT_EQ(window->statusPanelText(0), text);
        const QString drawn = panel->shownText();
        EXPECT_LE(panel->fontMetrics().horizontalAdvance(drawn), panel->contentsRect().width());
        if (shown.whole) {
            EXPECT_EQ(drawn, text);
            continue;
        }
        // U+2026 is the "…" put in the middle. The start of the message and the folder's last part
        // "/import" must both survive.
        EXPECT_TRUE(drawn.contains(QChar(0x2026))) << drawn.toStdString();
        EXPECT_TRUE(drawn.startsWith(QStringLiteral("Каталог импорта не найден: "))) << drawn.toStdString();
        EXPECT_TRUE(drawn.endsWith(QStringLiteral("/import"))) << drawn.toStdString();
    }
}

TEST_F(InvoiceDesk, SavingAFolderThatDoesNotExistTellsIt)
{
    startAndLogin();
    // Stopped so that no timer turn writes the status between saves.
    timer()->stop();
    const QString missing = folder.filePath("нет такой");
    const struct
    {
        QString folder;
        QString told;
    } saves[] = {
        {importDir, QString()},
        {missing, missingFolderText(missing)},
        {missing, missingFolderText(missing)}, // each save tells it
        {QString(), QString()},                // no folder set: nothing to tell
    };
    for (const auto &save : saves) {
        // The status is cleared before each save, so each row sees only what its own save told.
        window->setStatusPanelText(0, QString());
        frmConfig->edtDirImport->setText(save.folder);
        frmConfig->btnSave->click();
        EXPECT_EQ(window->statusPanelText(0), save.told) << save.folder.toStdString();
    }
}

}
