/*
 * A barcode's variants are shown as trade name and maker rows in a read-only grid. setVariants
 * keeps a copy of the list in the same order as the rows, so current() maps the grid's current row
 * back to its variant. OK, Cancel and a double-click close the dialog, and the choice is then read
 * through current().
 */
#include "workplace/inventory/counting/UFormVariantByEAN13.h"
#include "platform/ui/HandlerGuard.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmVariantsByEAN::TfrmVariantsByEAN(QWidget *parent) : QDialog(parent), DBGridEh1(new QTableWidget(this))
{
    setObjectName(QStringLiteral("frmVariantsByEAN"));
    setWindowTitle(QStringLiteral("Варианты по ШК"));
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumnCount(2);
    DBGridEh1->setHorizontalHeaderLabels({QStringLiteral("Наименование"), QStringLiteral("Производитель")});
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    DBGridEh1->verticalHeader()->hide();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOk"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, ui::guard([this] { accept(); }));
    connect(buttons, &QDialogButtonBox::rejected, this, ui::guard([this] { reject(); }));
    // A double-click accepts with the clicked row already current.
    connect(DBGridEh1, &QTableWidget::cellDoubleClicked, this, ui::guard([this] { accept(); }));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1);
    layout->addWidget(buttons);
    resize(600, 300);
}

void TfrmVariantsByEAN::setVariants(const QList<webservice::EanVariant> &variants)
{
    // The copy keeps grid row i tied to variants_[i].
    variants_ = variants;
    DBGridEh1->setRowCount(int(variants.size()));
    for (int i = 0; i < variants.size(); ++i) {
        DBGridEh1->setItem(i, 0, new QTableWidgetItem(variants[i].tradeName));
        DBGridEh1->setItem(i, 1, new QTableWidgetItem(variants[i].fabrName));
    }
    // The first row becomes current so OK without a click picks it; an empty list leaves none, and
    // current() answers nullopt.
    if (!variants.isEmpty())
        DBGridEh1->setCurrentCell(0, 0);
    DBGridEh1->resizeColumnToContents(0);
}

std::optional<webservice::EanVariant> TfrmVariantsByEAN::current() const
{
    const int row = DBGridEh1->currentRow();
    // There may be no current row, or the row may lie beyond the list; both give nullopt.
    if (row < 0 || row >= variants_.size())
        return std::nullopt;
    return variants_[row];
}

void TfrmVariantsByEAN::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focus goes to the grid so arrow keys work at once.
    DBGridEh1->setFocus();
}
