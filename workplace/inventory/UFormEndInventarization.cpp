/*
 * Asks for the write-off basis when a stock count is closed. FormShow must run before the dialog
 * is shown, because the constructor leaves the list empty. FormShow fills the list with payment
 * types whose USE_KKM is 0, ordered by ID, and stores each ID as the item's data. "Завершить"
 * copies the selected ID into Tag and accepts. "Не завершать" rejects and leaves Tag at 0.
 */
#include "workplace/inventory/UFormEndInventarization.h"

#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/ui/HandlerGuard.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmEndInventarization::TfrmEndInventarization(fb::Attachment &db, QWidget *parent) : QDialog(parent), db_(db)
{
    setObjectName(QStringLiteral("frmEndInventarization"));
    setWindowTitle(QStringLiteral("Завершение инвентаризации"));
    edtOsnovSpis = new QComboBox(this);
    edtOsnovSpis->setObjectName(QStringLiteral("edtOsnovSpis"));
    sBitBtn1 = new QPushButton(QStringLiteral("Завершить"), this);
    sBitBtn1->setObjectName(QStringLiteral("sBitBtn1"));
    sBitBtn2 = new QPushButton(QStringLiteral("Не завершать"), this);
    sBitBtn2->setObjectName(QStringLiteral("sBitBtn2"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Основание списания"), edtOsnovSpis);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(sBitBtn1);
    buttons->addWidget(sBitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(sBitBtn1, &QPushButton::clicked, this, ui::guard([this] { sBitBtn1Click(); }));
    connect(sBitBtn2, &QPushButton::clicked, this, ui::guard([this] { reject(); }));
}

void TfrmEndInventarization::FormShow()
{
    // Tag is reset first, so a reused dialog carries no earlier choice and a rejected one reports
    // 0.
    Tag = 0;
    edtOsnovSpis->clear();
    fb::Transaction tr(db_, {true});
    fb::Statement list(db_, tr, QStringLiteral("select ID, NAME_PAY, USE_KKM from TBL_TYPES_PAY where USE_KKM = 0 order by ID"));
    list.execute();
    while (list.next())
        edtOsnovSpis->addItem(list.value(1).toString(), list.value(0).toInt());
    list.close();
    // The list is read in its own transaction, which is committed once every row has been read.
    tr.commit();
    // The first basis is preselected; with no rows, nothing is selected.
    edtOsnovSpis->setCurrentIndex(edtOsnovSpis->count() > 0 ? 0 : -1);
}

void TfrmEndInventarization::sBitBtn1Click()
{
    // With nothing selected (index -1), Tag is 0, which the caller takes to mean that no basis was
    // chosen.
    Tag = edtOsnovSpis->currentIndex() >= 0 ? edtOsnovSpis->currentData().toInt() : 0;
    accept();
}
