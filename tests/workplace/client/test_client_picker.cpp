/*
 * Drives the client picker screen of the receipt fixture directly. It covers listing and
 * filtering, the result kept or cleared on OK and cancel, and new clients made through the client
 * card, whose dialogs are answered by scripted handlers. listed reads the picker's query rows in
 * order. filter sets the filter text and calls the timer handler at once, so each check sees the
 * re-read list.
 */
#include "tests/workplace/receipt/ReceiptFixture.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridView.h"
#include "workplace/client/UFormClientCard.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace receipttest;

namespace {

class ClientPicker : public ReceiptScreen
{
protected:
    QStringList listed()
    {
        QStringList names;
        for (int row = 0; row < picker->SQLSelClient.rowCount(); ++row)
            names << picker->SQLSelClient.value(row, "NAME_CLIENT").toString();
        return names;
    }
    void filter(const QString &text)
    {
        picker->edtFilter->setText(text);
        picker->Timer1Timer();
    }
};

TEST_F(ClientPicker, FiltersByNameCardAndKind)
{
    addClient("Петров Иван", "1001", 5);
    addClient("Сидорова", "2002", 0);
    db.execute("update TBL_CLIENTS set TYPE_CLIENT = 1 where NAME_CLIENT = 'Сидорова'");
    picker->FormShow();
    EXPECT_EQ(listed(), (QStringList{"Петров Иван", "Сидорова"}));
    // Lowercase text still finds the name, so name matching ignores case and takes part of a name.
    filter("петров");
    EXPECT_EQ(listed(), QStringList{"Петров Иван"});
    // This lists only the second client, matched through the value given with it to addClient
    // rather than through its name.
    filter("2002");
    EXPECT_EQ(listed(), QStringList{"Сидорова"});
    // Nobody is listed, so that value must match whole, unlike a name.
    filter("200");
    EXPECT_TRUE(listed().isEmpty());
    // A filter of spaces only counts as no filter.
    filter("   ");
    EXPECT_EQ(listed().size(), 2);
    picker->cmbTypeClient->setCurrentIndex(1);
    EXPECT_EQ(listed().size(), 2); // the kind applies at the next re-read
    picker->Timer1Timer();
    // Kind index 1 keeps only the client whose TYPE_CLIENT is 1.
    EXPECT_EQ(listed(), QStringList{"Сидорова"});
    picker->cmbTypeClient->setCurrentIndex(0);
    filter("Сидорова");
    // Escape clears the filter and re-reads at once, and the current row stays on the client
    // picked before it.
    QTest::keyClick(picker->edtFilter, Qt::Key_Escape);
    EXPECT_EQ(picker->edtFilter->text(), "");
    EXPECT_EQ(listed().size(), 2);
    EXPECT_EQ(picker->SQLSelClient.value(picker->DBGridEh1->currentSourceRow(), "NAME_CLIENT").toString(), "Сидорова");
    picker->FormHide();
}

TEST_F(ClientPicker, EmptyListReturnsNobody)
{
    // A preset result is cleared when OK is pressed with nothing listed.
    picker->SelectedClientId = 5;
    dialogs.accept([&](QDialog &) { picker->btnOk->click(); });
    EXPECT_EQ(picker->execute(), QDialog::Accepted);
    EXPECT_EQ(picker->SelectedClientId, 0);
    EXPECT_EQ(picker->SelectedClientName, "");
}

TEST_F(ClientPicker, CancelKeepsThePresetResult)
{
    addClient("Петров", "1", 0);
    picker->SelectedClientId = 5;
    picker->SelectedClientName = "Кто-то";
    dialogs.reject();
    EXPECT_EQ(picker->execute(), QDialog::Rejected);
    EXPECT_EQ(picker->SelectedClientId, 5);
    EXPECT_EQ(picker->SelectedClientName, "Кто-то");
}

TEST_F(ClientPicker, ClientAddedThroughTheCard)
{
    picker->FormShow();
    dialogs.accept([](QDialog &dialog) {
        auto &card = static_cast<TfrmClientCard &>(dialog);
        card.edtNameClient->setText("ООО Ромашка");
        card.edtFullNameClient->setText("Общество Ромашка");
        card.edtAddressClient->setText("Москва");
        card.edtBankClient->setText("Банк");
        // Combo index 3 is stored as TYPE_CLIENT 3, as the row check below shows.
        card.cmbTypeClient->setCurrentIndex(3);
    });
    picker->sBitBtn3->click();
    EXPECT_EQ(dialogs.dialogs, QStringList{"frmClientCard"});
    EXPECT_EQ(listed(), QStringList{"ООО Ромашка"});
    picker->FormHide();
    // The columns are read by position: 0 is SERVER_ID, 1 is TYPE_CLIENT, 2 is FULL_NAME_CLIENT
    // and 5 is ID.
    const auto rows = db.rows("select SERVER_ID, TYPE_CLIENT, FULL_NAME_CLIENT, ADDRESS_CLIENT, BANK_CLIENT, ID from TBL_CLIENTS");
    ASSERT_EQ(rows.size(), 1);
    // A client made here carries SERVER_ID 0 and a generated positive ID.
    EXPECT_EQ(rows[0].value(0).toInt(), 0);
    EXPECT_EQ(rows[0].value(1).toInt(), 3);
    EXPECT_EQ(rows[0].value(2).toString(), "Общество Ромашка");
    EXPECT_GT(rows[0].value(5).toInt(), 0);

    // A rejected card adds nothing, so the list keeps its one client.
    dialogs.reject();
    picker->FormShow();
    picker->sBitBtn3->click();
    EXPECT_EQ(listed().size(), 1);
    picker->FormHide();
}

// The card saves no client without a name, by Enter or by "Сохранить"; once it is saved
// the list has the focus on the new client and Enter chooses it.
TEST_F(ClientPicker, CardNeedsANameAndEnterThenChoosesTheNewClient)
{
    addClient("Петров", "1", 0);
    picker->FormShow();
    picker->show();
    QApplication::setActiveWindow(picker.get());
    dialogs.script({[this](QDialog &dialog) {
                        auto &card = static_cast<TfrmClientCard &>(dialog);
                        card.show();
                        QApplication::setActiveWindow(&card);
                        card.edtNameClient->setFocus();
                        // Return on the empty name, the Save click and Return after three spaces
                        // each show the no-name message, three messages in all.
                        QTest::keyClick(card.edtNameClient, Qt::Key_Return);
                        QTest::mouseClick(card.btnSave, Qt::LeftButton);
                        QTest::keyClicks(card.edtNameClient, "   ");
                        QTest::keyClick(card.edtNameClient, Qt::Key_Return);
                        ASSERT_EQ(messages.shown.size(), 3);
                        for (const auto &shown : messages.shown)
                            EXPECT_EQ(shown.text, "Не указано наименование клиента. Клиент без наименования не сохраняется.");
                        EXPECT_TRUE(card.isVisible());
                        EXPECT_EQ(card.result(), QDialog::Rejected);
                        EXPECT_EQ(QApplication::focusWidget(), card.edtNameClient);
                        // Ctrl+A selects the spaces, so the typed name replaces them. Each
                        // character is sent as a key event that carries its text.
                        QTest::keyClick(card.edtNameClient, Qt::Key_A, Qt::ControlModifier);
                        for (QChar c : QString("Сидорова"))
                            QTest::sendKeyEvent(QTest::Click, card.edtNameClient, Qt::Key_unknown, QString(c), Qt::NoModifier);
                        QTest::keyClick(card.edtNameClient, Qt::Key_Return);
                        EXPECT_FALSE(card.isVisible());
                    },
                    std::nullopt});
    QTest::mouseClick(picker->sBitBtn3, Qt::LeftButton);
    EXPECT_EQ(dialogs.dialogs, QStringList{"frmClientCard"});
    EXPECT_EQ(listed(), (QStringList{"Петров", "Сидорова"}));
    QWidget *focus = picker->focusWidget();
    // After the card closes, focus sits on the grid's view with the new client current, so Return
    // goes to the list.
    EXPECT_EQ(focus, picker->DBGridEh1->view());
    EXPECT_EQ(picker->SQLSelClient.value(picker->DBGridEh1->currentSourceRow(), "NAME_CLIENT").toString(), "Сидорова");
    // Enter in the list chooses the client; it opens no second card.
    QTest::keyClick(focus, Qt::Key_Return);
    EXPECT_EQ(dialogs.dialogs, QStringList{"frmClientCard"});
    EXPECT_EQ(picker->result(), QDialog::Accepted);
    EXPECT_EQ(picker->SelectedClientName, "Сидорова");
    // The chosen id is the one stored for the new name.
    EXPECT_EQ(picker->SelectedClientId, db.scalar("select ID from TBL_CLIENTS where NAME_CLIENT = 'Сидорова'").toInt());
    picker->FormHide();
    // None of the refused attempts left a nameless row.
    EXPECT_EQ(db.scalar("select count(*) from TBL_CLIENTS where coalesce(trim(NAME_CLIENT), '') = ''").toInt(), 0);
}

// A name the database refuses: the error is shown and the picker stays usable.
TEST_F(ClientPicker, RefusedNameShowsTheErrorAndThePickerGoesOn)
{
    picker->FormShow();
    dialogs.accept([](QDialog &dialog) { static_cast<TfrmClientCard &>(dialog).edtNameClient->setText(QString(200, QChar(u'Я'))); });
    picker->sBitBtn3->click();
    // The failure shows up as a message captioned Ошибка and adds nothing to the list.
    ASSERT_FALSE(messages.shown.isEmpty());
    EXPECT_EQ(messages.shown.last().caption, "Ошибка");
    EXPECT_TRUE(listed().isEmpty());

    dialogs.accept([](QDialog &dialog) { static_cast<TfrmClientCard &>(dialog).edtNameClient->setText("Петров"); });
    picker->sBitBtn3->click();
    EXPECT_EQ(listed(), QStringList{"Петров"});
    picker->FormHide();
    // Exactly one row is stored, so the refused name left nothing behind.
    EXPECT_EQ(db.scalar("select count(*) from TBL_CLIENTS").toInt(), 1);
}

} // namespace
