/*
 * Implements the receipt-screen fixture. SetUp seeds the incoming document 9001 that every stock
 * line refers to, fills register and cashier settings, and builds the screen. makeScreen connects
 * the screen to the fixture through lambdas that read settings, user and payTypeIds when they are
 * called, so a test can change them before acting. The remaining helpers insert stock, discount
 * rules and clients with formatted SQL and read single values back.
 */
#include "tests/workplace/receipt/ReceiptFixture.h"

namespace receipttest {

void ReceiptScreen::SetUp()
{
    // addStock puts every stock line under this document through PRIHOD_DOC_ID 9001.
    db.execute({QStringLiteral("insert into TBL_PRIHOD_DOC (ID, NUM_DOC, DATA_DOC) values (9001, '1', current_date)")});
    settings.useKKM = true;
    settings.typeKKM = 0;
    settings.kkmPassword = QStringLiteral("30");
    settings.portKKM = QStringLiteral("COM1");
    settings.baudRate = QStringLiteral("115200");
    settings.timeoutKKM = 50;
    settings.nameOrg = QStringLiteral("Аптека");
    // Four pay-type slots, of which only the first two are named.
    settings.payTypes = {QStringLiteral("Наличными"), QStringLiteral("Безналом"), QString(), QString()};
    user = ReceiptUser{1, QStringLiteral("Иванова"), true, true, false};
    makeScreen();
}

void ReceiptScreen::TearDown()
{
    // check is reset before picker because the check screen holds picker's raw pointer through
    // clientPicker.
    check.reset();
    picker.reset();
}

void ReceiptScreen::makeScreen()
{
    // The old screen is destroyed before picker is replaced, so it never outlives the picker it
    // points to.
    check.reset();
    picker = std::make_unique<TfrmSelClient>(db.attachment());
    check = std::make_unique<TfrmCheck>(db.attachment());
    CheckLinks links;
    links.settings = [this] { return settings; };
    links.user = [this] { return user; };
    links.payTypeIds = [this] { return payTypeIds; };
    // Records each search text and strips single quotes so the SQL literal stays well formed. It
    // then adds one unit of the first stock line with that barcode; no match adds nothing.
    links.searchStock = [this](const QString &text) {
        searches << text;
        const QVariant id =
            db.scalar(QStringLiteral("select first 1 ID from TBL_PRIHOD_DOC_LINES where EAN13 = '%1'").arg(QString(text).remove(QLatin1Char('\''))));
        if (!id.isNull())
            check->AddStockLine(id.toInt(), 1);
    };
    links.isTabActive = [] { return true; };
    links.clientPicker = picker.get();
    check->setLinks(std::move(links));
    check->FormShow();
}

void ReceiptScreen::addStock(const StockSeed &seed)
{
    // The trade name takes the stock line's id. The manufacturer 9001 uses update or insert, so
    // adding several stock lines does not insert it twice.
    db.execute({QStringLiteral("insert into TBL_TRADE_NAME (ID, SERVER_ID, TRADE_NAME) values (%1, %1, '%2')").arg(seed.id).arg(seed.name),
                QStringLiteral("update or insert into TBL_FABR_NAME (ID, SERVER_ID, FABR_NAME) values (9001, 9001, 'Завод')"),
                QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, FABR_NAME_ID, QNT, "
                               "PRICE_DISTR, PRICE_ROZN, FASOVKA, EAN13) values (%1, 9001, %1, 9001, %2, %3, %4, %5, '%6')")
                    .arg(seed.id)
                    .arg(seed.qnt)
                    .arg(seed.priceDistr)
                    .arg(seed.price)
                    .arg(seed.fasovka)
                    .arg(seed.ean13)});
}

void ReceiptScreen::addDiscountRule(double percent, bool active)
{
    // IS_ACTIVE_DISOUNT is 1 or 0 from active, PROC_DISCOUNT is always 1, and VALUE_DISCOUNT takes
    // the percent.
    db.execute(QStringLiteral("insert into TBL_DISCOUNT_LIST (IS_ACTIVE_DISOUNT, PROC_DISCOUNT, VALUE_DISCOUNT) "
                              "values (%1, 1, %2)")
                   .arg(active ? 1 : 0)
                   .arg(percent));
}

int ReceiptScreen::addClient(const QString &name, const QString &card, int discount)
{
    db.execute(QStringLiteral("insert into TBL_CLIENTS (NAME_CLIENT, NUM_CARD, DISCOUNT_PROC) values ('%1', '%2', %3)").arg(name, card).arg(discount));
    // The new client's id is taken as the highest ID in the table.
    return db.scalar(QStringLiteral("select max(ID) from TBL_CLIENTS")).toInt();
}

QVariant ReceiptScreen::checkField(const QString &field, int checkId)
{
    // Reads one column of one receipt; a missing receipt gives a null QVariant.
    return db.scalar(QStringLiteral("select %1 from TBL_CHECK where ID = %2").arg(field).arg(checkId));
}

double ReceiptScreen::balance(int stockLineId)
{
    return db.scalar(QStringLiteral("select QNT_BALANCE from TBL_PRIHOD_DOC_LINES where ID = %1").arg(stockLineId)).toDouble();
}

double ReceiptScreen::reserved(int stockLineId)
{
    return db.scalar(QStringLiteral("select QNT_RESERVED from TBL_PRIHOD_DOC_LINES where ID = %1").arg(stockLineId)).toDouble();
}

int ReceiptScreen::lineCount(int checkId) { return db.scalar(QStringLiteral("select count(*) from TBL_CHECK_LINES where CHECK_ID = %1").arg(checkId)).toInt(); }

} // namespace receipttest
