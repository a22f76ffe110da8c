/*
 * Tests for the receipt screen's discount controls and payment band. Discount buttons are built
 * from the rules in the database, and the chosen percent is written to each line of the current
 * receipt (check->Tag) and to its totals. A client card picked in the picker dialog brings its own
 * percent, and payment-type buttons decide whether cash tendered and change are shown. The
 * ReceiptDiscounts fixture reads results back from the database, and one standalone test checks
 * how desk::linkSettingsView fills the screen's links from a settings view.
 */
#include "tests/workplace/receipt/ReceiptFixture.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

using namespace receipttest;

namespace {

// Adds two helpers to ReceiptScreen: finding a discount button by object name, and reading the
// current receipt's line percents.
class ReceiptDiscounts : public ReceiptScreen
{
protected:
    // Returns nullptr when no button has that name, which is how the tests check that a button is
    // absent.
    QToolButton *button(const QString &name) { return check->findChild<QToolButton *>(name); }
    QStringList lineDiscounts()
    {
        // Rows come back ordered by ID, so the list follows the order the lines were added;
        // QString::number prints 7.5 as "7.5" and 10 as "10".
        QStringList percents;
        for (const QVariantList &row : db.rows(QStringLiteral("select DISCOUNT_PROC from TBL_CHECK_LINES where CHECK_ID = %1 order by ID").arg(check->Tag)))
            percents << QString::number(row.value(0).toDouble());
        return percents;
    }
};

TEST_F(ReceiptDiscounts, ButtonsFromActiveRules)
{
    addDiscountRule(5);
    addDiscountRule(10);
    addDiscountRule(7.5);
    addDiscountRule(20, false);
    addStock({1001, "Анальгин", 100, 10});
    addStock({1002, "Аспирин", 50, 10});
    check->AddStockLine(1001, 1);
    check->AddStockLine(1002, 1);
    // Button names carry the percent times 100, so 5 % gives btnDiscount500 and 7.5 % gives
    // btnDiscount750.
    ASSERT_NE(button("btnDiscount500"), nullptr);
    EXPECT_EQ(button("btnDiscount500")->text(), "5%");
    EXPECT_EQ(button("btnDiscount1000")->text(), "10%");
    // The caption rounds 7.5 to "8%", while the Tag property keeps the exact 750.
    EXPECT_EQ(button("btnDiscount750")->text(), "8%");
    EXPECT_EQ(button("btnDiscount750")->property("Tag").toInt(), 750);
    // The rule added with false as its second argument gets no button.
    EXPECT_EQ(button("btnDiscount2000"), nullptr);
    // A new receipt starts with "without discount" pressed.
    EXPECT_TRUE(check->btnWithoutDiscount->isChecked());

    button("btnDiscount1000")->click();
    EXPECT_TRUE(button("btnDiscount1000")->isChecked());
    EXPECT_FALSE(check->btnWithoutDiscount->isChecked());
    EXPECT_EQ(lineDiscounts(), (QStringList{"10", "10"}));
    // Worked numbers: lines of 100 and 50 make 150, 10 % of that is 15, and 150 − 15 = 135,00 is
    // shown.
    EXPECT_EQ(check->lblSummCheck->text(), "135,00");
    EXPECT_EQ(check->lblSumDiscount->text(), "15,00");
    // SUM_CHECK keeps the sum before the discount, and the discount amount and percent are stored
    // beside it.
    EXPECT_DOUBLE_EQ(checkField("SUM_CHECK", check->Tag).toDouble(), 150);
    EXPECT_DOUBLE_EQ(checkField("SUM_DISCOUNT_CHECK", check->Tag).toDouble(), 15);
    EXPECT_DOUBLE_EQ(checkField("PROC_DISCOUNT_CHECK", check->Tag).toDouble(), 10);

    check->btnWithoutDiscount->click();
    EXPECT_EQ(lineDiscounts(), (QStringList{"0", "0"}));
    // With no discount the discount label is empty rather than "0,00".
    EXPECT_EQ(check->lblSumDiscount->text(), "");
}

// A line added under an unchanged discount writes no other line; a new percent writes them all.
TEST_F(ReceiptDiscounts, AddedLineLeavesTheOtherLinesUnwritten)
{
    addDiscountRule(10);
    addStock({1001, "Анальгин", 100, 10});
    addStock({1002, "Аспирин", 50, 10});
    addStock({1003, "Бинт", 20, 10});
    // RDB$RECORD_VERSION changes whenever a row is updated, so an equal version proves the line
    // was not written again.
    const auto versions = [this] {
        return db.rows(QStringLiteral("select ID, RDB$RECORD_VERSION from TBL_CHECK_LINES where CHECK_ID = %1 "
                                      "order by ID")
                           .arg(check->Tag));
    };
    check->AddStockLine(1001, 1);
    button("btnDiscount1000")->click();
    check->AddStockLine(1002, 1);
    const QList<QVariantList> before = versions();
    ASSERT_EQ(before.size(), 2);
    check->AddStockLine(1003, 1);
    const QList<QVariantList> after = versions();
    ASSERT_EQ(after.size(), 3);
    // The first two lines keep the versions they had before the third line was added, so adding a
    // line rewrote neither of them.
    EXPECT_EQ(after.mid(0, 2), before);
    EXPECT_EQ(lineDiscounts(), (QStringList{"10", "10", "10"}));

    check->btnWithoutDiscount->click();
    EXPECT_EQ(lineDiscounts(), (QStringList{"0", "0", "0"}));
    // Changing the percent updates every existing line, so their versions differ from the ones
    // taken before.
    EXPECT_NE(versions().mid(0, 2), before);
}

TEST_F(ReceiptDiscounts, FractionalPercentRestoredWhenShownAgain)
{
    addDiscountRule(7.5);
    addStock({1001, "Анальгин", 100, 10});
    check->AddStockLine(1001, 1);
    button("btnDiscount750")->click();
    EXPECT_DOUBLE_EQ(check->DiscountPercent, 7.5);
    // Hiding and showing the screen again must not round the stored 7.5 to the 8 on the button
    // caption.
    check->FormHide();
    check->FormShow();
    EXPECT_DOUBLE_EQ(check->DiscountPercent, 7.5);
    check->AddStockLine(1001, 1);
    // Adding one more of the same stock line leaves a single line, and that line has 7.5.
    EXPECT_EQ(lineDiscounts(), QStringList{"7.5"});
    EXPECT_DOUBLE_EQ(checkField("PROC_DISCOUNT_CHECK", check->Tag).toDouble(), 7.5);
}

TEST_F(ReceiptDiscounts, ClientCardCases)
{
    addDiscountRule(5);
    addDiscountRule(10);
    addStock({1001, "Анальгин", 100, 10});
    const int tenPercent = addClient("Петров", "1010", 10);
    const int sevenPercent = addClient("Сидоров", "707", 7);
    check->AddStockLine(1001, 1);

    // The picker returns TBL_CLIENTS.ID, and the receipt keeps exactly that.
    dialogs.accept([&](QDialog &dialog) {
        // The dialog passed to the callback is the client picker, so the static_cast holds;
        // setting the filter and then calling Timer1Timer applies the search before OK is pressed.
        auto &picker = static_cast<TfrmSelClient &>(dialog);
        picker.edtFilter->setText("1010");
        picker.Timer1Timer();
        picker.btnOk->click();
    });
    check->edtClientNameButton->click();
    EXPECT_EQ(dialogs.dialogs, QStringList{"frmSelClient"});
    EXPECT_EQ(check->edtClientName->text(), "Петров");
    // CLIENT_ID must equal the TBL_CLIENTS.ID returned by addClient.
    EXPECT_EQ(checkField("CLIENT_ID", check->Tag).toInt(), tenPercent);
    // The client's 10 % matches an existing button, so that button becomes pressed.
    EXPECT_TRUE(button("btnDiscount1000")->isChecked());
    EXPECT_EQ(lineDiscounts(), QStringList{"10"});

    // A percent no button has: the pressed button stays, the lines get 7.
    dialogs.accept([&](QDialog &dialog) {
        auto &picker = static_cast<TfrmSelClient &>(dialog);
        picker.edtFilter->setText("Сидоров");
        picker.Timer1Timer();
        picker.btnOk->click();
    });
    check->edtClientNameButton->click();
    EXPECT_EQ(checkField("CLIENT_ID", check->Tag).toInt(), sevenPercent);
    // No button has 7 %, so the previously pressed 10 % button stays checked while the lines get
    // 7.
    EXPECT_TRUE(button("btnDiscount1000")->isChecked());
    EXPECT_EQ(lineDiscounts(), QStringList{"7"});

    // This button clears the client, and with it the discount, back to "without discount".
    check->sSpeedButton2->click();
    EXPECT_EQ(check->edtClientName->text(), "");
    EXPECT_EQ(checkField("CLIENT_ID", check->Tag).toInt(), 0);
    EXPECT_TRUE(check->btnWithoutDiscount->isChecked());
    EXPECT_EQ(lineDiscounts(), QStringList{"0"});

    // Picker cancelled: nothing changes.
    dialogs.reject();
    // Rejecting the picker leaves the already cleared client untouched.
    check->edtClientNameButton->click();
    EXPECT_EQ(checkField("CLIENT_ID", check->Tag).toInt(), 0);
}

TEST_F(ReceiptDiscounts, PaymentTypeBandAndChange)
{
    addStock({1001, "Анальгин", 123.4, 10});
    check->AddStockLine(1001, 1);
    // With two payment types shown and no button for payment without the register, the band is 112
    // wide.
    EXPECT_EQ(check->pnlTypePays->minimumWidth(), 112);
    EXPECT_FALSE(check->btnType1->isHidden());
    EXPECT_FALSE(check->btnType2->isHidden());
    EXPECT_TRUE(check->btnType3->isHidden());
    EXPECT_TRUE(check->btnNoKKM->isHidden());
    EXPECT_EQ(check->btnType1->text(), "Наличными");
    EXPECT_EQ(check->payTypeId(), 1);

    check->edtNal->setText("500");
    // Worked numbers: 500 − 123.40 = 376,60 change.
    EXPECT_EQ(check->lblSdacha->text(), "376,60");
    check->edtNal->setText("100");
    // A tender below the total shows no change at all, never a negative amount.
    EXPECT_EQ(check->lblSdacha->text(), "");

    check->btnType2->click();
    EXPECT_EQ(check->payTypeId(), 2);
    // The total label's Tag follows the chosen payment type id.
    EXPECT_EQ(check->lblSummCheck->property("Tag").toInt(), 2);
    // The second payment type needs no cash, so the tender field and the change label are hidden.
    EXPECT_TRUE(check->edtNal->isHidden());
    EXPECT_TRUE(check->lblSdacha->isHidden());
    check->btnType1->click();
    EXPECT_FALSE(check->edtNal->isHidden());
}

TEST_F(ReceiptDiscounts, NoKKMMenuListsTheOtherTypes)
{
    // A user allowed to pay without the register gets the extra button and a menu of the remaining
    // types, which widens the band to 182.
    user.withoutKKMPay = true;
    check->FormShow();
    EXPECT_EQ(check->pnlTypePays->minimumWidth(), 182);
    EXPECT_FALSE(check->btnNoKKM->isHidden());
    const auto items = check->mnuTypePay->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), "Списание");
    items[1]->trigger();
    // Picking a menu item selects its type id and puts the item's name on the button.
    EXPECT_EQ(check->payTypeId(), 4);
    EXPECT_EQ(check->btnNoKKM->text(), "Отгрузка");
    EXPECT_TRUE(check->btnNoKKM->isChecked());
    EXPECT_TRUE(check->edtNal->isHidden());
}

} // namespace

#include "workplace/model/DeskSettings.h"
#include "workplace/main/ReceiptSettingsLink.h"

namespace {

TEST(ReceiptLinks, SettingsViewAsTheReceiptReadsIt)
{
    FixedSettingsView view;
    view.values.useKKM = true;
    view.values.typeKKM = 6;
    view.values.kkmPassword = "30";
    view.values.baudRate = "9600";
    view.values.nameOrg = "Аптека";
    // Empty entries in payTypes are names with no button.
    view.values.payTypes = {"Наличными", "", "", ""};
    view.user.id = 7;
    view.user.name = "Иванова";
    // Rights are an array indexed by the Right enum.
    view.user.rights[std::size_t(Right::WITHOUT_KKM_PAY)] = true;
    // Entries are in "name=id" form and are passed to payTypeIds unchanged.
    view.payTypes = {"Наличными=1"};
    CheckLinks links;
    desk::linkSettingsView(links, view);
    const ReceiptSettings settings = links.settings();
    EXPECT_TRUE(settings.useKKM);
    EXPECT_EQ(settings.typeKKM, 6);
    EXPECT_EQ(settings.baudRate, "9600");
    EXPECT_EQ(settings.nameOrg, "Аптека");
    EXPECT_EQ(settings.payTypes[0], "Наличными");
    const ReceiptUser user = links.user();
    EXPECT_EQ(user.id, 7);
    EXPECT_EQ(user.name, "Иванова");
    EXPECT_TRUE(user.withoutKKMPay);
    // Only rights set in the view become true, so rights left unset read false.
    EXPECT_FALSE(user.withKKMPay);
    EXPECT_FALSE(user.enNakladEdit);
    EXPECT_EQ(links.payTypeIds(), QStringList{"Наличными=1"});
}

} // namespace

// Every new receipt reads the rules again and starts without a discount, whatever
// the receipt before it had.
TEST_F(ReceiptDiscounts, RulesReadAgainForEveryNewReceipt)
{
    addDiscountRule(5);
    addStock({1001, "Анальгин", 100, 10});
    addStock({1002, "Аспирин", 50, 10});
    check->AddStockLine(1001, 1);
    const int first = check->Tag;
    ASSERT_NE(button("btnDiscount500"), nullptr);
    EXPECT_EQ(button("btnDiscount1000"), nullptr);
    button("btnDiscount500")->click();
    check->btnPay->click();
    ASSERT_EQ(checkField("STATE_CHECK", first).toInt(), 3);
    // Paying closes the receipt and removes the buttons that belonged to it.
    EXPECT_EQ(button("btnDiscount500"), nullptr); // gone with the receipt

    // Added after the first receipt closed, this rule still gets a button on the next receipt, so
    // the rules are read again.
    addDiscountRule(10);
    check->AddStockLine(1002, 1);
    ASSERT_NE(check->Tag, first);
    ASSERT_NE(button("btnDiscount500"), nullptr);
    ASSERT_NE(button("btnDiscount1000"), nullptr);
    EXPECT_FALSE(button("btnDiscount500")->isChecked());
    EXPECT_FALSE(button("btnDiscount1000")->isChecked());
    EXPECT_TRUE(check->btnWithoutDiscount->isChecked());
    EXPECT_EQ(lineDiscounts(), (QStringList{"0"}));
    EXPECT_DOUBLE_EQ(checkField("PROC_DISCOUNT_CHECK", check->Tag).toDouble(), 0);
    // The new receipt holds only the 50 line with no discount, so the total is 50,00.
    EXPECT_EQ(check->lblSummCheck->text(), "50,00");
}
