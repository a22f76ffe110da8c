#pragma once
#include "data/receipt/ReceiptSettings.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/RecordingMessageService.h"
#include "tests/support/schema/SchemaDatabase.h"
#include "workplace/receipt/UFormCheck.h"
#include "workplace/client/UFormSelClient.h"

#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

namespace receipttest {

struct StockSeed
{
    int id = 0;
    QString name{};
    double price = 100;
    double qnt = 10;
    int fasovka = 1;
    QString ean13{};
    double priceDistr = 10;
};

// A receipt screen on a copy of the program's database, with a cashier, stock
// lines and the payment settings of the test register.
class ReceiptScreen : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    void addStock(const StockSeed &seed);
    void addDiscountRule(double percent, bool active = true);
    int addClient(const QString &name, const QString &card, int discount);
    // The screen made afresh, as at login.
    void makeScreen();

    QVariant scalar(const QString &sql) { return db.scalar(sql); }
    QVariant checkField(const QString &field, int checkId);
    double balance(int stockLineId);
    double reserved(int stockLineId);
    int lineCount(int checkId);

    ui::ScopedMessageFake messages;
    ui::ScopedDialogFake dialogs;
    dbtest::TestDatabase db = schematest::templateCopy();
    ReceiptSettings settings;
    ReceiptUser user;
    QStringList payTypeIds{"Наличными=1", "Безналом=2", "Списание=3", "Отгрузка=4"};
    QStringList searches;
    std::unique_ptr<TfrmSelClient> picker;
    std::unique_ptr<TfrmCheck> check;
};

} // namespace receipttest
