// The exchange timer's guards and the receipt's hot keys on the real main window.
#include "tests/workplace/main/DeskStart.h"

#include "workplace/main/DeskScreens.h"
#include "workplace/receipt/UFormCheck.h"
#include "workplace/config/UFormConfig.h"
#include "workplace/main/UMainForm.h"
#include "workplace/model/DeskModel.h"
#include "workplace/start/SyncStartCheck.h"
#include "data/db/UData.h"
#include "platform/sys/ProcessLauncher.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Fixture for the exchange-timer checks; it only adds a helper that writes the sync program file
// with chosen permissions.
class ExchangeTimer : public DeskStart
{
protected:
    // Writes an empty "KvironSync" file in the fixture folder, sets the given permissions on it
    // and returns its path; each call reuses the same path, so a loop can retry with new
    // permissions.
    QString syncFile(QFile::Permissions permissions)
    {
        const QString path = folder.filePath("KvironSync");
        QFile sync(path);
        EXPECT_TRUE(sync.open(QIODevice::WriteOnly));
        sync.close();
        // EXPECT is used rather than ASSERT because gtest's ASSERT cannot be used in a helper that
        // returns a value.
        EXPECT_TRUE(QFile::setPermissions(path, permissions));
        return path;
    }
};

TEST_F(ExchangeTimer, KvironSyncWritableByOthersIsNotStarted)
{
    // The fake launcher records start requests in launcher.starts instead of running a process.
    sys::ScopedLauncherFake launcher;
    start();
    // Auto exchange must be on, otherwise the timer never tries to launch and every case would
    // count zero starts.
    frmConfig->cbStartObmen->setChecked(true);
    // own has no write bit for group or others; each case below adds at most one.
    const auto own = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup;
    struct Case
    {
        QFile::Permissions permissions;
        bool started;
    };
    // Group-writable and others-writable files are refused; only the owner-only file is launched,
    // giving exactly one recorded start.
    const Case cases[] = {{own | QFile::WriteGroup, false}, {own | QFile::WriteOther, false}, {own, true}};
    for (const Case &c : cases) {
        // Starts from the previous case are dropped so each case counts only its own.
        launcher.starts.clear();
        const QString path = syncFile(c.permissions);
        // startup::safeToStart is checked on its own too, so a failure shows whether the
        // permission check or the timer disagrees.
        EXPECT_EQ(startup::safeToStart(path), c.started);
        window->TimerObmenTimer();
        // The permissions are printed as an int on failure to tell the cases apart.
        EXPECT_EQ(launcher.starts.size(), c.started ? 1 : 0) << int(c.permissions);
        if (!c.started) {
            // A refused launch is reported in the first status panel, not in a message box, as the
            // final check confirms.
            EXPECT_TRUE(window->statusPanelText(0).startsWith(QStringLiteral("Программа автообмена не запущена")));
        }
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(ExchangeTimer, FailingRunsShowOneBoxUntilARunSucceeds)
{
    start();
    login("1");
    // The real query text is kept so it can be put back between the failing phases.
    const QString countSql = mdData->SQLCountReserved.sql();
    // Pointing the reserved-count query at a missing table makes every timer run fail.
    mdData->SQLCountReserved.setSql(QStringLiteral("select count(*) from NO_SUCH_TABLE"));
    // Messages from start and login are dropped so only timer failures are counted.
    messages.shown.clear();
    ASSERT_TRUE(window->data()->isConnected()) << messages.texts().join("|").toStdString();
    for (int run = 0; run < 5; ++run)
        window->TimerObmenTimer();
    // Five failing runs in a row raise one box, not five.
    EXPECT_EQ(messages.shown.size(), 1);
    mdData->SQLCountReserved.setSql(countSql);
    // A successful run shows nothing but rearms the box: two further failures then bring the count
    // from 1 to 2.
    window->TimerObmenTimer();
    EXPECT_EQ(messages.shown.size(), 1);
    mdData->SQLCountReserved.setSql(QStringLiteral("select count(*) from NO_SUCH_TABLE"));
    window->TimerObmenTimer();
    window->TimerObmenTimer();
    EXPECT_EQ(messages.shown.size(), 2);
    mdData->SQLCountReserved.setSql(countSql);
}

// Seeds a stock line, maps Ctrl+H in the short-key table, starts and shows the window, builds the
// screens and logs in as "1", expecting to land on the receipt tab.
class ReceiptHotKeys : public DeskStart
{
protected:
    void SetUp() override
    {
        DeskStart::SetUp();
        seedStockLine();
        // With 10 per pack on this line, the 25 typed into the portion dialog later ends up as a
        // quantity of 2.5.
        execute("update TBL_PRIHOD_DOC_LINES set FASOVKA = 10 where ID = 9001");
        // Ctrl+H holds the receipt.
        execute("update or insert into TBL_SHORT_KEYS (NAME_ACTION, CODE_KEY, NAME_KEY) "
                "values ('Отложить чек', 16456, 'Ctrl+H')");
        start();
        check = desk::createScreens(*window).check;
        ASSERT_NE(check, nullptr);
        window->show();
        login("1");
        ASSERT_EQ(activeTab(), QStringLiteral("Чек кассы")) << messages.texts().join("|").toStdString();
    }
    // Keys are sent to the main tab widget, so they go through the window's hot-key handling
    // rather than a field of a screen.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(window->sPageControl1, key, modifiers); }
    TfrmCheck *check = nullptr;
};

TEST_F(ReceiptHotKeys, HoldAndPortionReachTheReceiptFromAnyTab)
{
    // The receipt labels show the keys from the short-key table, including the Ctrl+H row added in
    // SetUp.
    EXPECT_EQ(check->lblReserved->text(), QStringLiteral("Ctrl+H"));
    EXPECT_EQ(check->lblShorkKeyPay->text(), QStringLiteral("F12"));
    EXPECT_EQ(check->lblDevBtns->text(), QStringLiteral("F9"));
    EXPECT_EQ(check->lblNal->text(), QStringLiteral("Наличных (F5)"));

    // Without a receipt the key is swallowed and nothing happens.
    press(Qt::Key_H, Qt::ControlModifier);
    // keyHandled reports that the hot-key layer consumed the key; no held receipt (state 2) exists
    // afterwards.
    EXPECT_TRUE(window->model()->hotKeys().keyHandled());
    EXPECT_EQ(scalarOf("select count(*) from TBL_CHECK where STATE_CHECK = 2").toInt(), 0);

    // Adding a line opens a receipt whose id is kept in check->Tag; Tag is 0 once no receipt is
    // open.
    check->AddStockLine(9001, 1.5);
    const int id = check->Tag;
    ASSERT_GT(id, 0);
    press(Qt::Key_F2);
    ASSERT_EQ(activeTab(), QStringLiteral("Остатки"));

    // F9 on the stock tab belongs to the stock screen; from the settings tab it
    // portions the receipt's line.
    window->switchToTab(tabs::Tab::Config);
    // The scripted dialog answer types 25 into the portion field and accepts.
    dialogs.accept([](QDialog &dialog) { dialog.findChild<QLineEdit *>(QStringLiteral("edtFasovka"))->setText("25"); });
    press(Qt::Key_F9);
    // F9 brings the receipt tab forward before the portion dialog opens.
    EXPECT_EQ(activeTab(), QStringLiteral("Чек кассы"));
    EXPECT_TRUE(dialogs.dialogs.contains(QStringLiteral("frmSetFasovka"))) << dialogs.dialogs.join("|").toStdString();
    EXPECT_DOUBLE_EQ(scalarOf(QStringLiteral("select QNT_SALE from TBL_CHECK_LINES where CHECK_ID = %1").arg(id)).toDouble(), 2.5);

    window->switchToTab(tabs::Tab::Assortiment);
    press(Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(activeTab(), QStringLiteral("Чек кассы"));
    // Ctrl+H from another tab holds the receipt, clears Tag and puts an icon on the reserve tab.
    EXPECT_EQ(scalarOf(QStringLiteral("select STATE_CHECK from TBL_CHECK where ID = %1").arg(id)).toInt(), 2);
    EXPECT_EQ(check->Tag, 0);
    EXPECT_FALSE(window->sPageControl1->tabIcon(int(tabs::Tab::Reservation)).isNull());
    EXPECT_EQ(window->sPageControl1->tabBar()->tabData(int(tabs::Tab::Reservation)).toInt(), 0);
}

TEST_F(ReceiptHotKeys, StripIsEmptiedAtLogout)
{
    // Logging in fills the strip of short keys; selecting the Enter tab logs out and empties it.
    EXPECT_GT(window->tcShortKeys->count(), 0);
    window->sPageControl1->setCurrentIndex(int(tabs::Tab::Enter));
    EXPECT_EQ(window->tcShortKeys->count(), 0);
}

}

#include "workplace/portion/UFormSetFasovka.h"

namespace {

TEST_F(ReceiptHotKeys, KeysInADialogAreNotHotKeys)
{
    // The dialog is parented to the receipt screen, inside the main window, yet F2 typed into its
    // field must not count as a hot key; once it is hidden, F2 through the window works again.
    TfrmSetFasovka dialog(check);
    dialog.fill(QStringLiteral("Анальгин"), QStringLiteral("Завод"), 5, 10);
    dialog.show();
    QTest::keyClick(dialog.edtFasovka, Qt::Key_F2);
    EXPECT_FALSE(window->model()->hotKeys().keyHandled());
    EXPECT_EQ(activeTab(), QStringLiteral("Чек кассы"));
    dialog.hide();
    press(Qt::Key_F2);
    EXPECT_TRUE(window->model()->hotKeys().keyHandled());
    EXPECT_EQ(activeTab(), QStringLiteral("Остатки"));
}

}
