/*
 * Tests starting a stock count from a spreadsheet through the screen's start dialog, with the
 * screen's links wired to the real loader and to a fake web service. Each try, each wait between
 * tries and the catalogue reload append the progress window's current label to seen, so a test can
 * read the exact order of tries and waits. The waitBetweenTries link can reset the fake service's
 * routes after a chosen number of waits, so the names the service reports as missing appear
 * partway through. The tests check a successful load, a load that succeeds on a later try, giving
 * up after twenty tries, files refused at once, the catalogue reload's progress window, and a
 * value refused halfway that rolls the start back.
 */
#include "tests/data/inventory/xls/ImportFixture.h"

#include "workplace/inventory/UFormInventarization.h"
#include "workplace/inventory/UFormStartInventarization.h"

#include "data/inventory/xls/InventoryFromXls.h"
#include "data/ui/UFormDBOpening.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/RecordingMessageService.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <memory>

using xlstest::Number;
using xlstest::XlsWriter;

namespace {

// The stock-count screen wired to the spreadsheet import as the main window wires it.
class StartFromFile : public XlsImportFixture
{
protected:
    void SetUp() override
    {
        XlsImportFixture::SetUp();
        form = std::make_unique<TfrmInventarization>(db.attachment());
        InventarizationLinks links;
        links.canEdit = [] { return true; };
        links.backup = [this](const QString &prefix) {
            backups.append(prefix);
            // Records whether the progress window was still shown when the backup was taken.
            // SheetComesFromTheSpreadsheet expects it to be hidden by then.
            windowShownAtBackup = frmDBOpening && frmDBOpening->isVisible();
        };
        links.userId = [] { return 1; };
        links.loadSpreadsheet = [this](const QString &file) {
            // What the progress window shows as each try begins.
            seen.append(frmDBOpening && frmDBOpening->isVisible() ? frmDBOpening->lblInfo->text() : QStringLiteral("-"));
            // Loads into the screen's TrInv transaction, reporting to the progress window that is
            // current.
            return xls::LoadInventoryFromXLS(db.attachment(), form->TrInv, tr, file, openingprogress::current());
        };
        links.waitBetweenTries = [this] {
            seen.append(frmDBOpening && frmDBOpening->isVisible() ? frmDBOpening->lblInfo->text() : QStringLiteral("-"));
            // With namesArriveAfterWaits at 2, the second wait resets the routes, so the third try
            // finds the names. At -1 the count never matches, because waits is already 1 after its
            // first increment.
            if (++waits == namesArriveAfterWaits)
                service.resetRoutes();
        };
        links.loadCatalogue = [this] {
            // runWithCatalogueProgress runs the callback while the catalogue progress window is
            // up, so its label is what gets recorded.
            runWithCatalogueProgress([this] { seen.append(frmDBOpening && frmDBOpening->isVisible() ? frmDBOpening->lblInfo->text() : QStringLiteral("-")); });
        };
        form->setLinks(links);
        form->resize(900, 500);
        form->show();
        form->FormShow();
    }
    QString list()
    {
        XlsWriter w;
        // Row 0 names the columns; the two data rows follow. The second row has an empty
        // manufacturer and a fractional balance of 1.5.
        w.addRow(0, {QStringLiteral("TRADE_NAME"), QStringLiteral("FABR_NAME"), QStringLiteral("CUR_BALANCE")});
        w.addRow(1, {QStringLiteral("Аспирин таб. №10"), QStringLiteral("Байер"), Number{2}});
        w.addRow(2, {QStringLiteral("Йод р-р 5%"), QString(), Number{1.5}});
        return save(w);
    }
    void startFrom(const QString &file)
    {
        dialogs.accept([file](QDialog &d) {
            auto &start = static_cast<TfrmStartInventarization &>(d);
            start.rbFromFile->click();
            start.edtLoadFromFile->setText(file);
        });
        form->btnStartInv->click();
    }
    QStringList names()
    {
        QStringList shown;
        for (int row = 0; row < form->sheet().rowCount(); ++row)
            shown.append(form->sheet().value(row, QStringLiteral("TRADE_NAME")).toString());
        return shown;
    }
    // Step 0 reads the generator without moving it; 0 means no count has started.
    int running() { return integer(QStringLiteral("select gen_id(CUR_INVENTARIZATION, 0) from RDB$DATABASE")); }
    // The checks for a start that left nothing behind: no count number, no sheet rows, no header,
    // no backup, and the start button usable again.
    void expectNothingStarted()
    {
        EXPECT_EQ(form->Tag, 0);
        EXPECT_EQ(running(), 0);
        EXPECT_EQ(sheetRows(), 0);
        EXPECT_EQ(integer(QStringLiteral("select count(*) from TBL_INVENTARIZATION_LIST")), 0);
        EXPECT_TRUE(backups.isEmpty());
        EXPECT_TRUE(form->btnStartInv->isVisible());
        EXPECT_TRUE(form->isEnabled());
    }
    // The reply to check_list_names.php makes the names count as missing, so each try fails until
    // the routes are reset.
    void namesMissing() { service.setReply(fakews::FakeWebService::scriptPath(QStringLiteral("check_list_names.php")), {200, "1\r\n"}); }

    ui::ScopedMessageFake messages;
    ui::ScopedDialogFake dialogs;
    std::unique_ptr<TfrmInventarization> form;
    QStringList backups;
    QStringList seen;
    int waits = 0;
    // -1 never matches the wait counter, so by default the names never arrive.
    int namesArriveAfterWaits = -1;
    // Starts true, so the false check can only pass if the backup link actually ran while the
    // window was hidden.
    bool windowShownAtBackup = true;
};

const QString kTry1 = QStringLiteral("Загрузка данных из файла (попытка №1)");
const QString kWaiting = QStringLiteral("Ожидание добавления препаратов");

}

TEST_F(StartFromFile, SheetComesFromTheSpreadsheet)
{
    startFrom(list());
    ASSERT_GT(form->Tag, 0);
    EXPECT_EQ(running(), form->Tag);
    EXPECT_EQ(backups, QStringList{QStringLiteral("BeforeInv%1").arg(form->Tag)});
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Аспирин таб. №10"), QStringLiteral("Йод р-р 5%")}));
    EXPECT_EQ(sheet(), QStringLiteral("1001|501|2.0000|2.0000|-|-|-|-|-|- ; 1003|0|1.5000|1.5000|-|-|-|-|-|-"));
    EXPECT_EQ(integer(QStringLiteral("select TYPE_LIST_TOVARS from TBL_INVENTARIZATION_LIST where ID = %1").arg(form->Tag)), 0);
    // One try is enough when the names are found at once.
    EXPECT_EQ(seen, QStringList{kTry1});
    EXPECT_FALSE(windowShownAtBackup); // hidden once the spreadsheet loaded
    EXPECT_EQ(frmDBOpening, nullptr);  // and freed after the start
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('\n').toStdString();
    EXPECT_FALSE(form->btnStartInv->isVisible());
}

// Names the service adds meanwhile: the third try loads.
TEST_F(StartFromFile, NamesAddedWhileWaitingLoadOnALaterTry)
{
    namesMissing();
    namesArriveAfterWaits = 2;
    startFrom(list());
    EXPECT_GT(form->Tag, 0);
    // Try 1, wait, try 2, then the second wait resets the routes, so try 3 loads.
    EXPECT_EQ(seen, (QStringList{kTry1, kWaiting, QStringLiteral("Загрузка данных из файла (попытка №2)"), kWaiting,
                                 QStringLiteral("Загрузка данных из файла (попытка №3)")}));
    EXPECT_EQ(sheetRows(), 2);
}

TEST_F(StartFromFile, GivingUpAfterTwentyTriesLeavesNothing)
{
    namesMissing();
    startFrom(list());
    // Twenty tries with a wait between each pair gives 19 waits. Each try posts to
    // check_list_names.php once, and the id lookup is never reached.
    EXPECT_EQ(waits, 19);
    EXPECT_EQ(postsTo("check_list_names.php"), 20);
    EXPECT_EQ(postsTo("get_trade_name_list_id.php"), 0);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Количество попыток загрузки данных превышено. Обратитесь в службу поддержки."));
    EXPECT_EQ(frmDBOpening, nullptr);
    expectNothingStarted();
}

// A file that is no stock list is refused at the first try with its own message.
TEST_F(StartFromFile, BrokenFileIsRefusedAtOnce)
{
    const struct
    {
        const char *what;
        QString file;
        const char *message;
    } cases[] = {
        {"not a workbook", saveBytes("TRADE_NAME\r\nАспирин\r\n", QStringLiteral("list.txt")), "не является книгой Excel"},
        {"missing", files.filePath(QStringLiteral("none.xls")), "не найден"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, because one fixture runs both starts.
        messages.shown.clear();
        seen.clear();
        startFrom(c.file);
        EXPECT_EQ(seen, QStringList{kTry1});
        EXPECT_EQ(waits, 0);
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_TRUE(messages.shown[0].text.contains(QString::fromUtf8(c.message))) << messages.shown[0].text.toStdString();
        EXPECT_EQ(frmDBOpening, nullptr);
        expectNothingStarted();
    }
    // Both files are refused before any request reaches the service.
    EXPECT_TRUE(service.requests().isEmpty());
}

// The catalogue reload of a start shows in the start's window; the dialog's button
// makes a window of its own and frees it.
TEST_F(StartFromFile, CatalogueReloadShowsItsProgress)
{
    dialogs.accept([](QDialog &d) {
        auto &start = static_cast<TfrmStartInventarization &>(d);
        // An empty sheet with the catalogue update checked, so the reload runs as part of the
        // start.
        start.rbEmpty->click();
        start.cbUpdateESN->setChecked(true);
    });
    form->btnStartInv->click();
    ASSERT_GT(form->Tag, 0);
    EXPECT_EQ(seen, QStringList{QStringLiteral("Загрузка эталонного справочника")});
    EXPECT_EQ(frmDBOpening, nullptr);

    seen.clear();
    // The dialog's own button reloads the catalogue in a progress window that is freed afterwards.
    dialogs.accept([](QDialog &d) { static_cast<TfrmStartInventarization &>(d).btnUpdateEtalonNames->click(); });
    form->btnInvParams->click();
    EXPECT_EQ(seen, QStringList{QStringLiteral("Загрузка эталонного справочника")});
    EXPECT_EQ(frmDBOpening, nullptr);
}

// A value the sheet refuses halfway stops the start: its message is shown and the rows
// already loaded go with the rolled-back sheet; the names stay in the catalogue.
TEST_F(StartFromFile, ValueRefusedHalfwayLeavesNoSheetRows)
{
    XlsWriter w;
    w.addRow(0, {QStringLiteral("TRADE_NAME"), QStringLiteral("GDATE")});
    w.addRow(1, {QStringLiteral("Аспирин таб. №10"), QDate(2027, 5, 1)});
    // The date in row 1 loads; the text in row 2 is refused, and the message quotes that text.
    w.addRow(2, {QStringLiteral("Йод р-р 5%"), QStringLiteral("первое мая")});
    startFrom(save(w));
    EXPECT_EQ(seen, QStringList{kTry1});
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("первое мая"))) << messages.shown[0].text.toStdString();
    EXPECT_EQ(frmDBOpening, nullptr);
    expectNothingStarted();
    // The names added to the catalogue during the load stay there after the sheet is rolled back.
    EXPECT_EQ(tradeName(1001), QStringLiteral("Аспирин таб. №10"));
}
