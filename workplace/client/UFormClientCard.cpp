/*
 * Builds the client card as four line edits and a kind list above Save and Cancel. setValues fills
 * the controls from a row map keyed by TBL_CLIENTS column names, and values() reads them back
 * under the same keys, so a caller can fill the card, run it and merge the answer into its own
 * row. Save goes through the overridden accept(), so the card closes as accepted only when
 * client::refusalOfName has no objection to the name.
 */
#include "workplace/client/UFormClientCard.h"
#include "data/client/ClientCardRules.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/NamedWidget.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmClientCard::TfrmClientCard(QWidget *parent)
    : QDialog(parent), edtNameClient(ui::named<QLineEdit>("edtNameClient", this)), edtFullNameClient(ui::named<QLineEdit>("edtFullNameClient", this)),
      edtAddressClient(ui::named<QLineEdit>("edtAddressClient", this)), edtBankClient(ui::named<QLineEdit>("edtBankClient", this)),
      cmbTypeClient(new QComboBox(this)), btnSave(new QPushButton(QStringLiteral("Сохранить"), this)),
      btnCancel(new QPushButton(QStringLiteral("Отменить"), this))
{
    setObjectName(QStringLiteral("frmClientCard"));
    setWindowTitle(QStringLiteral("Карточка клиента"));
    cmbTypeClient->setObjectName(QStringLiteral("cmbTypeClient"));
    // The item index is the TYPE_CLIENT value: the empty first item is 0, so the three named kinds
    // are 1 to 3, the same indexes the picker's kind filter uses.
    cmbTypeClient->addItems({QString(), QStringLiteral("Сотрудник"), QStringLiteral("Частное лицо"), QStringLiteral("Организация")});
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Наименование"), edtNameClient);
    form->addRow(QStringLiteral("Полное наименование"), edtFullNameClient);
    form->addRow(QStringLiteral("Адрес"), edtAddressClient);
    form->addRow(QStringLiteral("Банк"), edtBankClient);
    form->addRow(QStringLiteral("Вид клиента"), cmbTypeClient);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(btnSave, QDialogButtonBox::AcceptRole);
    buttons->addButton(btnCancel, QDialogButtonBox::RejectRole);
    // Save calls the overridden accept(), so the name check runs before the dialog can close.
    connect(btnSave, &QPushButton::clicked, this, ui::guard([this] { accept(); }));
    connect(btnCancel, &QPushButton::clicked, this, ui::guard([this] { reject(); }));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void TfrmClientCard::setValues(const QVariantMap &row)
{
    edtNameClient->setText(row.value(QStringLiteral("NAME_CLIENT")).toString());
    edtFullNameClient->setText(row.value(QStringLiteral("FULL_NAME_CLIENT")).toString());
    edtAddressClient->setText(row.value(QStringLiteral("ADDRESS_CLIENT")).toString());
    edtBankClient->setText(row.value(QStringLiteral("BANK_CLIENT")).toString());
    const int kind = row.value(QStringLiteral("TYPE_CLIENT")).toInt();
    // An out-of-range kind falls back to the empty item: a stored 7 or -1 shows as index 0, and
    // values() would then write 0 back.
    cmbTypeClient->setCurrentIndex(kind >= 0 && kind < cmbTypeClient->count() ? kind : 0);
}

QVariantMap TfrmClientCard::values() const
{
    // TYPE_CLIENT goes back as the combo index, an int from 0 to 3, not as the item's text.
    return {{QStringLiteral("NAME_CLIENT"), edtNameClient->text()},
            {QStringLiteral("FULL_NAME_CLIENT"), edtFullNameClient->text()},
            {QStringLiteral("ADDRESS_CLIENT"), edtAddressClient->text()},
            {QStringLiteral("BANK_CLIENT"), edtBankClient->text()},
            {QStringLiteral("TYPE_CLIENT"), cmbTypeClient->currentIndex()}};
}

void TfrmClientCard::accept()
{
    // An empty refusal means the name is acceptable; any other text is shown as the reason, and
    // the card stays open with the name field focused for correction.
    const QString refusal = client::refusalOfName(edtNameClient->text());
    if (!refusal.isEmpty()) {
        ui::showMessage(QStringLiteral("Ошибка"), refusal, ui::Icon::Warning);
        edtNameClient->setFocus();
        return;
    }
    QDialog::accept();
}
