// One stock count's sheet on two workstations, each screen on its own attachment:
// a cell typed into the sheet grid writes that cell alone, so a count typed and a
// sale made meanwhile on the other workstation stay; a scan adds one in the database,
// so scans of both workstations all count.
#include "tests/data/stock/fixture/StockFixture.h"
#include "tests/common/QStringPrinter.h"
#include "tests/workplace/inventory/CountingScreen.h"
#include "tests/workplace/support/GridKeys.h"
#include "tests/workplace/support/OtherSale.h"
#include "workplace/inventory/UFormInventarization.h"
#include "workplace/inventory/counting/SheetFilterBar.h"

#include "data/webservice/BarcodeVariants.h"
#include "platform/db/Dataset.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/RecordingMessageService.h"

#include <QApplication>
#include <QLineEdit>
#include <QThread>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

QT_BEGIN_NAMESPACE
QT_END_NAMESPACE

namespace {

class SheetWorkstations : public ::testing::Test
{
protected:
    void SetUp() override
    {
        stocktest::StockLineSeed aspirin;
        aspirin.id = 1;
        aspirin.tradeName = QStringLiteral("Аспирин");
        aspirin.qntBalance = 20;
        aspirin.priceRozn = 10;
        db.addStockLine(aspirin);
        stocktest::StockDatabase::exec(db.attachment(), QStringLiteral("insert into TBL_INVENTARIZATION (PRIHOD_DOC_TOVAR) values (1)"));
        // A listed barcode scanned adds one to its row.
        stocktest::StockDatabase::exec(db.attachment(), QStringLiteral("insert into TBL_INVENTARIZATION_LIST (ID, TYPE_LIST_TOVARS,"
                                                                       " ADD_IF_FIND) values (5, 1, 1)"));
        db.database().scalar(QStringLiteral("select gen_id(CUR_INVENTARIZATION, 5) from RDB$DATABASE"));
        other.connect(db.database().options());
        a = screen(db.attachment());
        b = screen(other);
    }
    void TearDown() override
    {
        a.reset();
        b.reset();
    }
    static std::unique_ptr<TfrmInventarization> screen(fb::Attachment &attachment)
    {
        auto form = countingtest::makeScreen(attachment);
        form->show();
        form->FormShow();
        return form;
    }
    // The sheet's one row typed over and posted on the screen's active window.
    static void type(TfrmInventarization &form, const char *field, const char *text)
    {
        QApplication::setActiveWindow(&form);
        form.DBGridEh1->view()->setFocus();
        ASSERT_TRUE(gridkeys::typeInto(form.DBGridEh1, 0, QString::fromLatin1(field), QString::fromLatin1(text))) << field;
    }
    // The row's columns set afresh, then the sheet read again on both screens.
    void restart(const char *assignments)
    {
        stocktest::StockDatabase::exec(db.attachment(), QStringLiteral("update TBL_INVENTARIZATION set %1").arg(QString::fromLatin1(assignments)));
        a->btnUpdateListClick();
        b->btnUpdateListClick();
    }
    // The stock line's internal barcode scanned into the screen's grid from the name cell.
    static void scanIntoGrid(TfrmInventarization &form)
    {
        QApplication::setActiveWindow(&form);
        grid::GridView *view = form.DBGridEh1->view();
        view->setFocus();
        view->setCurrentIndex(
            view->model()->index(form.DBGridEh1->gridModel()->rowOfSourceRow(0), form.DBGridEh1->columnOfField(QStringLiteral("TRADE_NAME"))));
        QTest::keyClicks(view, QString::fromLatin1(kLineBarcode));
        gridkeys::press(view, Qt::Key_Return);
    }
    // The same barcode scanned into the screen's filter edit.
    static void scanIntoFilter(TfrmInventarization &form)
    {
        QApplication::setActiveWindow(&form);
        QLineEdit *edit = form.filter->edtFilter;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(kLineBarcode));
        gridkeys::press(edit, Qt::Key_Return);
    }
    // `count` runs once, when `form` has next re-read or written a row of its sheet.
    static void onNextRowChange(TfrmInventarization &form, std::function<void()> count)
    {
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(&form.sheet().dataset(), &fb::Dataset::rowChanged, [connection, count] {
            QObject::disconnect(*connection);
            count();
        });
    }
    // A closed receipt of the other workstation on stock line 1, after the counts so far.
    void sell(int id, double qnt)
    {
        QThread::msleep(20);
        othersale::sell(other, id, 1, qnt, 10);
    }
    QString stored(const char *fields)
    {
        return db.database()
            .scalar(QStringLiteral("select %1 from TBL_INVENTARIZATION where PRIHOD_DOC_TOVAR = 1").arg(QString::fromLatin1(fields)))
            .toString();
    }

    static constexpr const char *kLineBarcode = "2000000000015"; // internal barcode of stock line 1

    stocktest::StockDatabase db;
    ui::ScopedMessageFake messages;
    ui::ScopedDialogFake dialogs;
    fb::Attachment other{dbtest::client()};
    std::unique_ptr<TfrmInventarization> a, b;
};

} // namespace

// The sheet of A was read before B counted the row and sold one of it; whichever
// other cell A then types, the counted quantity stays the database's.
TEST_F(SheetWorkstations, CountAndSaleElsewhereSurviveAnEditOfTheRow)
{
    const struct
    {
        const char *field, *typed, *stored;
    } edits[] = {
        {"SERIES_TOVAR", "AB12", "AB12"},
        {"PRICE_ROZN", "12", "12.00"},
        {"EAN13", "4600000000015", "4600000000015"},
        {"PRICE_DISTRIB", "7", "7.00"},
    };
    int receipt = 100;
    int counted = 9;
    for (const auto &e : edits) {
        a->btnUpdateListClick();
        b->btnUpdateListClick();
        type(*b, "REAL_BALANCE", QByteArray::number(++counted).constData());
        sell(++receipt, 1);
        EXPECT_EQ(stored("REAL_BALANCE"), QStringLiteral("%1.0000").arg(counted - 1)) << e.field;
        type(*a, e.field, e.typed);
        EXPECT_EQ(stored(e.field), QString::fromLatin1(e.stored)) << e.field << messages.texts().join('|').toStdString();
        EXPECT_EQ(stored("REAL_BALANCE"), QStringLiteral("%1.0000").arg(counted - 1)) << e.field;
    }
}

// A count typed on one workstation and a series typed on the other, in either order,
// from sheets both read before either edit: both stay.
TEST_F(SheetWorkstations, EditsOfTwoWorkstationsInEitherOrderBothStay)
{
    for (const bool aFirst : {true, false}) {
        restart("REAL_BALANCE = 0, SERIES_TOVAR = null");
        TfrmInventarization &first = aFirst ? *a : *b;
        TfrmInventarization &second = aFirst ? *b : *a;
        type(first, "REAL_BALANCE", "7");
        type(second, "SERIES_TOVAR", "X1");
        EXPECT_EQ(stored("REAL_BALANCE || '/' || SERIES_TOVAR"), QStringLiteral("7.0000/X1")) << aFirst;
        type(second, "PRICE_DISTRIB", "6");
        type(first, "FASOVKA", "3");
        EXPECT_EQ(stored("REAL_BALANCE || '/' || SERIES_TOVAR || '/' || PRICE_DISTRIB || '/' || FASOVKA"), QStringLiteral("7.0000/X1/6.00/3")) << aFirst;
    }
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
}

// Both workstations scan the row; the second scan comes while the first screen is
// counting its own. Whichever screen is first, in the grid or the filter edit: two
// scans count 2, and a screen shows the database's count after its next scan.
TEST_F(SheetWorkstations, ScansOfTwoWorkstationsBothCount)
{
    using Scan = void (*)(TfrmInventarization &);
    const struct
    {
        const char *name;
        Scan first, second;
    } paths[] = {
        {"grid, grid", scanIntoGrid, scanIntoGrid},
        {"filter, filter", scanIntoFilter, scanIntoFilter},
        {"grid, filter", scanIntoGrid, scanIntoFilter},
        {"filter, grid", scanIntoFilter, scanIntoGrid},
    };
    for (const auto &p : paths) {
        for (const bool aFirst : {true, false}) {
            restart("REAL_BALANCE = null");
            TfrmInventarization &first = aFirst ? *a : *b;
            TfrmInventarization &second = aFirst ? *b : *a;
            const Scan scanSecond = p.second;
            onNextRowChange(first, [&second, scanSecond] { scanSecond(second); });
            p.first(first);
            EXPECT_EQ(stored("REAL_BALANCE"), QStringLiteral("2.0000")) << p.name << aFirst;
            // The next scan of the first screen adds to the database's count and shows it.
            p.first(first);
            EXPECT_EQ(stored("REAL_BALANCE"), QStringLiteral("3.0000")) << p.name << aFirst;
            EXPECT_DOUBLE_EQ(first.sheet().value(0, QStringLiteral("REAL_BALANCE")).toDouble(), 3) << p.name << aFirst;
        }
    }
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
}
