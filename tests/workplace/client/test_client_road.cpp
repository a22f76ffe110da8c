// The receipt's client chosen as a cashier does it: the real main window, the login,
// the receipt's "..." button, the picker and a new client's card by real keys.
#include "tests/workplace/main/DeskStart.h"
#include "tests/workplace/support/ReceiptKeys.h"
#include "data/ui/grid/UEditTableProperties.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridView.h"
#include "workplace/client/UFormClientCard.h"
#include "workplace/client/UFormSelClient.h"
#include "workplace/main/DeskScreens.h"
#include "workplace/main/UMainForm.h"
#include "workplace/receipt/UFormCheck.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// The message the card shows for each save tried without a name, compared in full below.
const QString kNoName = QStringLiteral("Не указано наименование клиента. Клиент без наименования не сохраняется.");

class ClientRoad : public DeskStart
{
protected:
    void SetUp() override
    {
        // Base setup runs first. The user, the stock line and client 77 are added before start, so
        // the started application sees them.
        DeskStart::SetUp();
        // User 10 has password 4711, which is typed into the login below, and the EN_CHECK_VIEW,
        // EN_CHECK_EDIT and WITH_KKM_PAY rights.
        addUser(10, "Кассир", "4711", rightsOf({Right::EN_CHECK_VIEW, Right::EN_CHECK_EDIT, Right::WITH_KKM_PAY}));
        seedStockLine();
        execute("insert into TBL_CLIENTS (ID, NAME_CLIENT) values (77, 'Петров')");
        start();
        // The window owns this object through its Qt parent; the pointer is not kept here.
        new TfrmEditTableProperties(window.get());
        // The screens are made after start, over the started window, and this test needs the
        // picker among them.
        screens = desk::createScreens(*window);
        ASSERT_NE(screens.selClient, nullptr);
        window->show();
        QApplication::setActiveWindow(window.get());
        QTest::keyClicks(window->edtPassword, "4711");
        QTest::mouseClick(window->btnEnter, Qt::LeftButton);
        // A successful login lands on the receipt tab.
        ASSERT_EQ(activeTab(), "Чек кассы");
    }
    // One pack scanned on the receipt screen by real keys; the receipt's id.
    int scanOnePack() { return receiptkeys::scan(*screens.check, QStringLiteral("4600000000015")) ? screens.check->Tag : 0; }
    // Sends each character as a key event with its text and no key code.
    static void typeText(QWidget *widget, const QString &text)
    {
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    DeskScreens screens;
};

// "Добавить клиента" in the picker: the card refuses Enter without a name, takes one
// typed, and Enter in the list then chooses the new client for the receipt, stored in
// its row; no nameless client is made, no second card opened.
TEST_F(ClientRoad, ANewClientByKeysIsChosenForTheReceipt)
{
    // The receipt's id, or 0 if the scan failed.
    const int id = scanOnePack();
    ASSERT_GT(id, 0);
    TfrmSelClient *picker = screens.selClient;
    // The first script answers the picker and the second answers the card the picker opens,
    // matching the order in which they open.
    dialogs.script({[&](QDialog &dialog) {
                        dialog.show();
                        QApplication::setActiveWindow(&dialog);
                        // The picker opens with focus in its filter.
                        EXPECT_EQ(QApplication::focusWidget(), picker->edtFilter);
                        QTest::mouseClick(picker->sBitBtn3, Qt::LeftButton);
                        QApplication::setActiveWindow(&dialog); // back from the card
                        QWidget *focus = QApplication::focusWidget();
                        EXPECT_EQ(focus, picker->DBGridEh1->view());
                        EXPECT_EQ(picker->SQLSelClient.value(picker->DBGridEh1->currentSourceRow(), "NAME_CLIENT").toString(), "Сидорова");
                        // Return in the list chooses the new client and closes the picker.
                        QTest::keyClick(focus, Qt::Key_Return);
                    },
                    std::nullopt});
    dialogs.script({[this](QDialog &dialog) {
                        auto &card = static_cast<TfrmClientCard &>(dialog);
                        card.show();
                        QApplication::setActiveWindow(&card);
                        ASSERT_EQ(QApplication::focusWidget(), card.edtNameClient);
                        // Return on the empty name and then on three spaces gives two no-name
                        // messages, and the card stays open.
                        QTest::keyClick(card.edtNameClient, Qt::Key_Return);
                        typeText(card.edtNameClient, QStringLiteral("   "));
                        QTest::keyClick(card.edtNameClient, Qt::Key_Return);
                        ASSERT_EQ(messages.shown.size(), 2);
                        EXPECT_EQ(messages.shown[0].text, kNoName);
                        EXPECT_EQ(messages.shown[1].text, kNoName);
                        EXPECT_TRUE(card.isVisible());
                        // Ctrl+A selects the spaces so the typed name replaces them.
                        QTest::keyClick(card.edtNameClient, Qt::Key_A, Qt::ControlModifier);
                        typeText(card.edtNameClient, QStringLiteral("Сидорова"));
                        QTest::keyClick(card.edtNameClient, Qt::Key_Return);
                        EXPECT_FALSE(card.isVisible());
                    },
                    std::nullopt});
    // The receipt's client button opens the picker.
    QTest::mouseClick(screens.check->edtClientNameButton, Qt::LeftButton);

    EXPECT_EQ(dialogs.dialogs, (QStringList{"frmSelClient", "frmClientCard"}));
    // The chosen client is shown on the receipt and stored as its CLIENT_ID.
    EXPECT_EQ(screens.check->edtClientName->text(), "Сидорова");
    EXPECT_EQ(scalarOf(QStringLiteral("select C.NAME_CLIENT from TBL_CHECK K join TBL_CLIENTS C on C.ID = K.CLIENT_ID "
                                      "where K.ID = %1")
                           .arg(id))
                  .toString(),
              "Сидорова");
    // Two clients exist: the seeded client 77 and the new one.
    EXPECT_EQ(scalarOf("select count(*) from TBL_CLIENTS").toInt(), 2);
    EXPECT_EQ(scalarOf("select count(*) from TBL_CLIENTS where coalesce(trim(NAME_CLIENT), '') = ''").toInt(), 0);
    // No further message came after the card's two.
    EXPECT_EQ(messages.shown.size(), 2);
}

}
