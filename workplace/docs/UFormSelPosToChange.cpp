/*
 * Lets the user point each sold line of an incoming document at another stock line, then delete
 * that document. FormShow fills the document selector and selects the document in Tag. A selection
 * change or the fill button reloads positions_ for the selected document, and showRows rebuilds
 * the whole table from positions_.rows(). A replacement typed into the last column or picked with
 * the button goes into positions_ first, and the table is then redrawn from it. filling_ mutes the
 * selector and cell signals while code fills them.
 */
#include "workplace/docs/UFormSelPosToChange.h"
#include "workplace/shared/ReportingErrors.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/MessageService.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

using desk::reportingErrors;

namespace {

// Index of the "Заменить на|Наименование" column, which carries the pick-button widget.
constexpr int kTradeNameColumn = 6;
// Index of the "Заменить на|ID прихода" column. It is the only column showRows leaves editable and
// the only one newPrihodIdChanged reacts to.
constexpr int kNewPrihodIdColumn = 8;
}

// positions_ is built on TrToDelete, which the header declares before it, so the transaction
// already exists when positions_ is constructed.
TfrmPosToChangeToDelete::TfrmPosToChangeToDelete(fb::Attachment &db, QWidget *parent) : QDialog(parent), TrToDelete(db), positions_(db, TrToDelete)
{
    setObjectName(QStringLiteral("frmPosToChangeToDelete"));
    setWindowTitle(QStringLiteral("Позиции для замены"));
    cbSelDoc = new QComboBox(this);
    cbSelDoc->setObjectName(QStringLiteral("cbSelDoc"));
    btnUpdate = new QPushButton(QStringLiteral("Заполнить"), this);
    btnUpdate->setObjectName(QStringLiteral("btnUpdate"));
    sBitBtn1 = new QPushButton(QStringLiteral("Удалить"), this);
    sBitBtn1->setObjectName(QStringLiteral("sBitBtn1"));
    DBGridEh1 = new QTableWidget(0, 9, this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    // Two-level titles: the group above its column.
    QStringList titles = {QStringLiteral("Продано|Дата"),
                          QStringLiteral("Продано|Наименование"),
                          QStringLiteral("Продано|Производитель"),
                          QStringLiteral("Продано|Кол-во"),
                          QStringLiteral("Продано|Цена"),
                          QStringLiteral("Продано|ID продажи"),
                          QStringLiteral("Заменить на|Наименование"),
                          QStringLiteral("Заменить на|Производитель"),
                          QStringLiteral("Заменить на|ID прихода")};
    // Each '|' becomes a line break, so "Продано|Дата" shows as two header lines.
    for (QString &title : titles)
        title.replace(QLatin1Char('|'), QLatin1Char('\n'));
    DBGridEh1->setHorizontalHeaderLabels(titles);
    DBGridEh1->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Документ"), this));
    top->addWidget(cbSelDoc, 1);
    top->addWidget(btnUpdate);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(sBitBtn1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(bottom);

    connect(btnUpdate, &QPushButton::clicked, this, [this] { reportingErrors([this] { btnUpdateClick(); }); });
    // A change of the selector refills, so the table always belongs to the document shown.
    connect(cbSelDoc, &QComboBox::currentIndexChanged, this, [this] {
        // Skipped while FormShow clears, adds and selects items, since each of those steps emits
        // currentIndexChanged; FormShow refills once itself at the end.
        if (!filling_)
            reportingErrors([this] { btnUpdateClick(); });
    });
    connect(sBitBtn1, &QPushButton::clicked, this, [this] { reportingErrors([this] { sBitBtn1Click(); }); });
    connect(DBGridEh1, &QTableWidget::cellChanged, this,
            [this](int row, int column) { reportingErrors([this, row, column] { newPrihodIdChanged(row, column); }); });
}

QSize TfrmPosToChangeToDelete::sizeHint() const { return QSize(960, 420); }

void TfrmPosToChangeToDelete::FormShow()
{
    filling_ = true;
    cbSelDoc->clear();
    // Items read "<number> от dd.MM.yyyy (<distributor>)" in date order, with ties ordered by ID.
    // A missing distributor shows as empty parentheses, and each item's data is the document ID.
    fb::Statement docs(TrToDelete.attachment(), TrToDelete,
                       QStringLiteral("select ID, trim(NUM_DOC), DATA_DOC, coalesce(DISTRIB_NAME, '') "
                                      "from TBL_PRIHOD_DOC order by DATA_DOC, ID"));
    docs.execute();
    while (docs.next()) {
        const QString text = docs.value(1).toString() + QStringLiteral(" от ") + docs.value(2).toDate().toString(QStringLiteral("dd.MM.yyyy"))
                             + QStringLiteral(" (") + docs.value(3).toString() + QLatin1Char(')');
        cbSelDoc->addItem(text, docs.value(0));
    }
    docs.close();
    // When Tag matches no document, findData gives -1, nothing is selected, and the refill below
    // leaves the table empty.
    cbSelDoc->setCurrentIndex(cbSelDoc->findData(Tag));
    filling_ = false;
    btnUpdateClick();
}

void TfrmPosToChangeToDelete::btnUpdateClick()
{
    // No selection, as with an empty document list, clears the positions instead of filling with
    // an invalid ID.
    if (cbSelDoc->currentIndex() < 0)
        positions_.clear();
    else
        positions_.fill(cbSelDoc->currentData().toInt());
    showRows();
}

void TfrmPosToChangeToDelete::showRows()
{
    // Set so that the setItem calls below do not reach newPrihodIdChanged through cellChanged.
    filling_ = true;
    DBGridEh1->setRowCount(0);
    const QList<PositionToChange> &rows = positions_.rows();
    DBGridEh1->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const PositionToChange &r = rows[i];
        // A replacement ID of 0 shows as an empty cell.
        const QStringList cells = {r.dtCheck.toString(QStringLiteral("dd.MM.yyyy hh:mm")),
                                   r.tradeName,
                                   r.fabrName,
                                   fb::DatasetModel::displayText(r.qntSale),
                                   fb::DatasetModel::displayText(r.priceWithDiscount),
                                   QString::number(r.prihodDocTovar),
                                   r.newTradeName,
                                   r.newFabrName,
                                   r.newPrihodId ? QString::number(r.newPrihodId) : QString()};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            if (c != kNewPrihodIdColumn)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            DBGridEh1->setItem(i, c, item);
        }
        // The widget sits over column 6's item, and its label repeats the replacement name beside
        // the pick button.
        DBGridEh1->setCellWidget(i, kTradeNameColumn, pickCell(i, r.newTradeName));
    }
    filling_ = false;
}

QWidget *TfrmPosToChangeToDelete::pickCell(int row, const QString &name)
{
    auto *cell = new QWidget;
    cell->setAutoFillBackground(true);
    auto *line = new QHBoxLayout(cell);
    line->setContentsMargins(2, 0, 0, 0);
    line->setSpacing(2);
    line->addWidget(new QLabel(name, cell), 1);
    auto *button = new QToolButton(cell);
    button->setObjectName(QStringLiteral("btnPickReplacement"));
    button->setText(QStringLiteral("..."));
    line->addWidget(button);
    // The row is captured by value. It stays valid because every change rebuilds all rows and
    // their buttons from positions_.
    connect(button, &QToolButton::clicked, this, [this, row] { reportingErrors([this, row] { DBGridEh1Columns6EditButtons0Click(row); }); });
    return cell;
}

void TfrmPosToChangeToDelete::DBGridEh1Columns6EditButtons0Click(int row)
{
    if (row < 0 || row >= positions_.rows().size() || !pickStockLine)
        return;
    // Stock lines of a count's surplus have negative ids: only 0 means nothing was picked.
    const int picked = pickStockLine(fb::DatasetModel::displayText(positions_.rows().at(row).priceWithDiscount));
    if (picked == 0)
        return;
    // The choice is stored in positions_ first, and the redraw shows what positions_ now holds for
    // the line.
    positions_.setNewPrihodId(row, picked);
    showRows();
}

void TfrmPosToChangeToDelete::newPrihodIdChanged(int row, int column)
{
    // Ignores the cellChanged signals of showRows' own filling and any edit outside the
    // replacement ID column.
    if (filling_ || column != kNewPrihodIdColumn)
        return;
    // Text that is not a whole number converts to 0. The redraw then shows what positions_ kept
    // for the row.
    positions_.setNewPrihodId(row, DBGridEh1->item(row, column)->text().trimmed().toInt());
    showRows();
}

void TfrmPosToChangeToDelete::sBitBtn1Click()
{
    // Any outcome other than Deleted keeps the dialog open and skips the recount.
    if (positions_.deleteDocument() != PositionsToChange::Outcome::Deleted)
        return;
    if (recount)
        recount();
    accept();
}
