/*
 * Drives the found-goods procedure, from a scanned barcode or a typed name, through its dialogs,
 * and checks what lands in the counting database. RecordingDialogRunner records each dialog's name
 * in order and plays a scripted step on it in place of a user. The fixture seeds one stock line
 * with its sheet row. procedure() builds a fresh FoundGoodsProcedure whose web-service lookup is a
 * stub that counts its calls, and fill() types into the found-goods dialog and presses its OK
 * button.
 */
#include "tests/data/inventory/counting/CountingFixture.h"
#include "platform/ui/DialogRunner.h"
#include "workplace/inventory/counting/FoundGoodsProcedure.h"
#include "workplace/inventory/counting/UFormFoundToVarToInv.h"
#include "workplace/inventory/counting/UFormSelectNames.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace counting;
using countingtest::CountingDatabase;

namespace {

class FoundGoodsDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        stocktest::StockLineSeed a;
        a.id = 10;
        a.tradeName = QStringLiteral("Аспирин 100мг");
        a.ean13 = QStringLiteral("4600000000015");
        a.qntBalance = 4;
        a.priceRozn = 120;
        db.addStockLine(a);
        rowOf10 = db.addSheetRow(10);
    }

    // The variants are captured by value, so each procedure keeps its own list. Every lookup bumps
    // variantRequests, which lets a test prove that the web service was never asked.
    FoundGoodsProcedure procedure(QList<webservice::EanVariant> variants = {})
    {
        return FoundGoodsProcedure(db.attachment(), db.tr(), runner, nullptr, [this, variants](const QString &) {
            ++variantRequests;
            return variants;
        });
    }

    // Fills the found-goods dialog and presses "Добавить".
    static void fill(QDialog &d, int batchRow, const char *price, const char *packs, const char *parts = "")
    {
        // The runner hands over a plain QDialog, so the cast relies on the script's step being run
        // on the found-goods dialog. The parts field is always overwritten, with an empty string
        // by default.
        auto &f = static_cast<TfrmFoundTovarToInv &>(d);
        f.TblPrihodSelect->setCurrentCell(batchRow, 0);
        f.edtPriceRozn->setText(QString::fromUtf8(price));
        f.edtQnt->setText(QString::fromUtf8(packs));
        f.edtParts->setText(QString::fromUtf8(parts));
        f.btnOk->click();
    }

    CountingDatabase db;
    qint64 rowOf10 = 0;
    ui::RecordingDialogRunner runner;
    int variantRequests = 0;
};

}

// Each script entry pairs a step with a dialog result. Here it is std::nullopt, while a later test
// passes QDialog::Rejected where its step leaves the dialog unaccepted.
TEST_F(FoundGoodsDialogs, UnknownBarcodeThroughTheWebServiceAddsANewBatch)
{
    // The first dialog, the variants list, is simply accepted.
    runner.accept(); // the variants dialog: the first variant
    runner.script({[](QDialog &d) {
                       auto &f = static_cast<TfrmFoundTovarToInv &>(d);
                       EXPECT_EQ(f.edtTradeName->text(), QStringLiteral("Новый товар"));
                       EXPECT_EQ(f.edtEAN13->text(), QStringLiteral("4600000000039"));
                       EXPECT_EQ(f.edtQnt->text(), QStringLiteral("1"));
                       EXPECT_EQ(f.TblInv->rowCount(), 0);          // no sheet row has this barcode
                       EXPECT_EQ(f.TblPrihodSelect->rowCount(), 1); // the new batch alone
                       f.edtFasovka->setText(QStringLiteral("10"));
                       // Counted quantity example: 2 packs plus 5 parts of a pack of 10 gives 2 +
                       // 5/10 = 2.5.
                       fill(d, 0, "55", "2", "5");
                   },
                   std::nullopt});
    qint64 id = 0;
    // The variant's 900 and 90 come back below as the row's trade name and maker ids.
    auto p = procedure({{QStringLiteral("Новый товар"), 900, QStringLiteral("Завод Н"), 90}});
    EXPECT_EQ(p.runForBarcode(QStringLiteral("4600000000039"), {}, &id), FoundOutcome::Added);
    EXPECT_EQ(runner.dialogs, (QStringList{QStringLiteral("frmVariantsByEAN"), QStringLiteral("frmFoundTovarToInv")}));
    const auto rows = db.database().rows(
        QStringLiteral("select REAL_BALANCE, TRADE_NAME_ID, FABR_NAME_ID, PRICE_ROZN, EAN13, PRIHOD_DOC_TOVAR from TBL_INVENTARIZATION where ID = ")
        + QString::number(id));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_DOUBLE_EQ(rows[0][0].toDouble(), 2.5);
    EXPECT_EQ(rows[0][1].toInt(), 900);
    EXPECT_EQ(rows[0][2].toInt(), 90);
    EXPECT_DOUBLE_EQ(rows[0][3].toDouble(), 55);
    EXPECT_EQ(rows[0][4].toString(), QStringLiteral("4600000000039"));
    // A stock line id of 0 means the new row is not tied to any existing batch.
    EXPECT_EQ(rows[0][5].toInt(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("select TRADE_NAME from TBL_TRADE_NAME where SERVER_ID = 900")).toString(), QStringLiteral("Новый товар"));
}

// A known barcode with a sheet row updates that row instead of adding one, and it never consults
// the web service.
TEST_F(FoundGoodsDialogs, StockLineChosenSetsItsRowsCountedQuantity)
{
    runner.script({[](QDialog &d) {
                       auto &f = static_cast<TfrmFoundTovarToInv &>(d);
                       EXPECT_EQ(f.edtTradeName->text(), QStringLiteral("Аспирин 100мг"));
                       ASSERT_EQ(f.TblInv->rowCount(), 1);
                       ASSERT_EQ(f.TblPrihodSelect->rowCount(), 2);
                       // The sheet row's stock line is chosen and its prices applied.
                       EXPECT_EQ(f.TblPrihodSelect->currentRow(), 1);
                       EXPECT_EQ(f.batchTag(), 10);
                       EXPECT_EQ(f.edtPriceRozn->text(), QStringLiteral("120,00"));
                       fill(d, 1, "120", "3");
                   },
                   std::nullopt});
    auto p = procedure();
    EXPECT_EQ(p.runForBarcode(QStringLiteral("4600000000015"), {}), FoundOutcome::Updated);
    EXPECT_EQ(variantRequests, 0);
    const auto sheet = db.sheet();
    ASSERT_EQ(sheet.size(), 1);
    // Column 2 of the sheet holds the counted quantity, now 3 packs.
    EXPECT_DOUBLE_EQ(sheet[0][2].toDouble(), 3);
}

// A name typed by hand has no barcode. A zero price disables OK, and Enter does not accept the
// dialog either, so nothing is counted. The rejected run leaves the sheet at its single seeded
// row.
TEST_F(FoundGoodsDialogs, TypedNameWithoutPriceCannotBeAdded)
{
    runner.script({[](QDialog &d) {
                       auto &f = static_cast<TfrmFoundTovarToInv &>(d);
                       EXPECT_EQ(f.edtTradeName->text(), QStringLiteral("Мазь своя"));
                       EXPECT_TRUE(f.edtEAN13->text().isEmpty());
                       f.edtPriceRozn->setText(QStringLiteral("0"));
                       EXPECT_FALSE(f.btnOk->isEnabled());
                       QTest::keyClick(f.edtQnt, Qt::Key_Return); // Enter presses nothing
                       EXPECT_FALSE(f.isVisible() && f.result() == QDialog::Accepted);
                       EXPECT_EQ(f.CountedQuantity, 0);
                   },
                   QDialog::Rejected});
    auto p = procedure();
    EXPECT_EQ(p.runForText(QStringLiteral("Мазь своя"), {}), FoundOutcome::Nothing);
    EXPECT_EQ(db.sheet().size(), 1);

    // The same procedure object can run again, and with a price of 10 and 1 pack it adds a row.
    runner.script({[](QDialog &d) { fill(d, 0, "10", "1"); }, std::nullopt});
    qint64 id = 0;
    EXPECT_EQ(p.runForText(QStringLiteral("Мазь своя"), {}, &id), FoundOutcome::Added);
    // A name that is not from the server gets a negative trade name id.
    EXPECT_LT(db.scalar(QStringLiteral("select TRADE_NAME_ID from TBL_INVENTARIZATION where ID = ") + QString::number(id)).toInt(), 0);
}

// With addIfFind set, a name with no exact match returns Nothing without opening any dialog.
TEST_F(FoundGoodsDialogs, AddIfFindClosesTheDialogAtOnce)
{
    auto p = procedure();
    FoundGoodsProcedure::Options o;
    o.addIfFind = true;
    EXPECT_EQ(p.runForText(QStringLiteral("Мазь"), o), FoundOutcome::Nothing);
    EXPECT_TRUE(runner.dialogs.isEmpty());
}

// Manufacturer search finds the seeded maker locally from the typed words. With makers picked, the
// server page cannot be opened and the server stub is never called.
TEST_F(FoundGoodsDialogs, NamePickerPagesAndWords)
{
    stocktest::StockDatabase::exec(db.attachment(),
                                   QStringLiteral("insert into TBL_FABR_NAME (ID, SERVER_ID, FABR_NAME) values (500, 500, 'Фарм-Завод Восток')"));
    int serverCalls = 0;
    TfrmFind find(db.attachment(), db.tr(), nullptr, [&](const QString &text) {
        ++serverCalls;
        EXPECT_EQ(text, QStringLiteral("аспирин кардио"));
        return QList<webservice::ServerName>{{120, QStringLiteral("Аспирин Кардио")}};
    });
    auto *pages = find.findChild<QTabWidget *>(QStringLiteral("sPageControl1"));
    auto *local = find.findChild<QTableWidget *>(QStringLiteral("gridLocal"));
    auto *server = find.findChild<QTableWidget *>(QStringLiteral("gridServer"));
    find.PickTradeNames = false;
    find.PickManufacturers = true;
    find.edtFind->setText(QStringLiteral("-восток завод"));
    find.show();
    ASSERT_EQ(local->rowCount(), 1);
    EXPECT_EQ(local->item(0, 0)->text(), QStringLiteral("Фарм-Завод Восток"));
    pages->setCurrentIndex(1); // makers: no server page
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_EQ(serverCalls, 0);
    find.hide();

    find.PickTradeNames = true;
    find.PickManufacturers = false;
    find.edtFind->setText(QStringLiteral(" кардио "));
    find.show();
    // The surrounding spaces are ignored: 6 letters are too few to open the server page, and the
    // longer text opens it and reaches the stub trimmed, as its check expects.
    pages->setCurrentIndex(1); // 6 characters: stays
    EXPECT_EQ(pages->currentIndex(), 0);
    find.edtFind->setText(QStringLiteral(" аспирин кардио "));
    pages->setCurrentIndex(1);
    EXPECT_EQ(pages->currentIndex(), 1);
    ASSERT_EQ(server->rowCount(), 1);
    // A double click on a server row accepts the dialog and records that row's id and name.
    emit server->cellDoubleClicked(0, 0);
    EXPECT_EQ(find.result(), QDialog::Accepted);
    EXPECT_EQ(find.PickedServerId, 120);
    EXPECT_EQ(find.PickedName, QStringLiteral("Аспирин Кардио"));
}

// A surplus line of a count closed today (negative id, today's date) whose name contains
// the scanned one: with the batch group hidden the scan is counted as a new batch of the
// scanned goods.
TEST_F(FoundGoodsDialogs, HiddenBatchGroupCountsANewBatchOfTheScannedGoods)
{
    // A receipt dated today with negative ids, holding 2 packs of trade name 77 priced at 95.
    for (const char *sql : {"insert into TBL_PRIHOD_DOC (ID, NUM_DOC, DATA_DOC, DISTRIB_NAME) values (-1, '-1', current_date,"
                            " 'Оприходование')",
                            "insert into TBL_TRADE_NAME (ID, SERVER_ID, TRADE_NAME) values (77, 77, 'Аспирин Кардио')",
                            "insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, QNT, PRICE_DISTR, PRICE_ROZN)"
                            " values (-1, -1, 77, 2, 80, 95)"})
        stocktest::StockDatabase::exec(db.attachment(), QString::fromUtf8(sql));
    // The scanned barcode names "Аспирин" with trade name 300 and maker 30.
    db.addEtalon(QStringLiteral("4600000000046"), QStringLiteral("Аспирин"), 300, QStringLiteral("Завод"), 30);
    runner.script({[](QDialog &d) {
                       auto &f = static_cast<TfrmFoundTovarToInv &>(d);
                       ASSERT_EQ(f.TblPrihodSelect->rowCount(), 3);
                       // With the batch group hidden, no batch is preselected, so the price starts
                       // at zero and must be typed.
                       EXPECT_EQ(f.batchTag(), 0);
                       EXPECT_EQ(f.edtPriceRozn->text(), QStringLiteral("0,00"));
                       f.edtPriceRozn->setText(QStringLiteral("30"));
                       f.btnOk->click();
                   },
                   std::nullopt});
    FoundGoodsProcedure::Options hidden;
    hidden.findPrihod = false;
    qint64 id = 0;
    auto p = procedure();
    EXPECT_EQ(p.runForBarcode(QStringLiteral("4600000000046"), hidden, &id), FoundOutcome::Added);
    // The result shows no stock line, trade name 300 rather than 77, and the default count of 1
    // pack.
    EXPECT_EQ(db.scalar(QStringLiteral("select PRIHOD_DOC_TOVAR || '/' || TRADE_NAME_ID || '/' || REAL_BALANCE"
                                       " from TBL_INVENTARIZATION where ID = %1")
                            .arg(id))
                  .toString(),
              QStringLiteral("0/300/1.0000"));
}

// Prices of a thousand and more read back from the batch they come from.
TEST_F(FoundGoodsDialogs, BatchPricesOfAThousandAndMoreCanBeAdded)
{
    // price is the SQL literal with a dot, and shown is the same value as the dialog displays it,
    // with a comma and two decimals.
    struct Case
    {
        const char *price;
        const char *shown;
    };
    for (const Case c : {Case{"999.99", "999,99"}, Case{"1500", "1500,00"}, Case{"1234567.8", "1234567,80"}}) {
        stocktest::StockDatabase::exec(db.attachment(), QStringLiteral("update TBL_PRIHOD_DOC_LINES set PRICE_ROZN = %1 where ID = 10").arg(c.price));
        // Capturing c by reference is fine because the step runs inside this same loop pass.
        runner.script({[&c](QDialog &d) {
                           auto &f = static_cast<TfrmFoundTovarToInv &>(d);
                           EXPECT_EQ(f.batchTag(), 10);
                           EXPECT_EQ(f.edtPriceRozn->text(), QString::fromLatin1(c.shown));
                           EXPECT_TRUE(f.btnOk->isEnabled());
                           f.btnOk->click();
                       },
                       std::nullopt});
        auto p = procedure();
        // Streaming the price labels which case failed.
        EXPECT_EQ(p.runForBarcode(QStringLiteral("4600000000015"), {}), FoundOutcome::Updated) << c.price;
    }
}
