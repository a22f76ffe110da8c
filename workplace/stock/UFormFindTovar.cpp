/*
 * A modal goods picker. It copies the given stock rows into its own TblMemSelected model and shows
 * them in a grid with an editable "Выбрать" quantity column. A pick ends when TblMemSelected emits
 * chosen: choose stores the stock line ID and quantity and accepts. chooseFrom clears the result
 * through prepare, runs the modal loop, then reads that result. While shown, an application-wide
 * event filter sends Enter in the edit to a new search through links_.searchStock, Enter in the
 * grid to posting or entering a quantity, and Escape on the grid to rejection; grid layout and
 * window placement are restored on show and saved on hide.
 */
#include "workplace/stock/UFormFindTovar.h"
#include "workplace/shared/ReportingErrors.h"
#include "data/ui/grid/GridLayouts.h"
#include "data/stock/StockRules.h"
#include "data/ui/WindowPlacement.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridView.h"
#include "platform/ui/Clock.h"
#include "platform/db/Error.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/MessageService.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

using desk::reportingErrors;

namespace {} // namespace

TfrmFindTovar::TfrmFindTovar(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFindTovar"));
    setWindowTitle(QStringLiteral("Подбор товара"));
    resize(800, 450);

    edtFind = new QLineEdit(this);
    edtFind->setObjectName(QStringLiteral("edtFind"));
    edtFind->installEventFilter(this);

    pcTovars = new QTabWidget(this);
    pcTovars->setObjectName(QStringLiteral("pcTovars"));
    auto *stockPage = new QWidget(pcTovars);
    pcTovars->addTab(stockPage, QStringLiteral("Подбор по остаткам (Ctrl-1)"));
    pcTovars->addTab(new QWidget(pcTovars), QStringLiteral("Ожидаемые товары  (Ctrl-2)"));
    pcTovars->addTab(new QWidget(pcTovars), QStringLiteral("Ручная дефектура (Ctrl-3)"));

    mnuConfig = new QMenu(this);
    mnuConfig->setObjectName(QStringLiteral("mnuConfig"));
    DBGridEh1 = new grid::DataGrid(stockPage);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(&TblMemSelected);
    grid::Column selected = grid::column("SELECTEDQNT", "Выбрать");
    // Only this column is made editable; the quantity typed into it is what gridEnter posts.
    selected.readOnly = false;
    grid::Column price = grid::column("PRICE_ROZN", "Цена");
    price.displayFormat = QStringLiteral("#0.00");
    grid::Column gnvls = grid::column("IS_GNVLS", "ЖНВЛС", 20);
    gnvls.checkBoxes = true;
    gnvls.verticalTitle = true;
    DBGridEh1->setColumns({selected, grid::column("QNT_BALANCE", "Остаток"), grid::column("TRADE_NAME", "Наименование", 250),
                           grid::column("FABR_NAME", "Производитель", 150), price, grid::column("EAN13", "Штрих-код", 100),
                           grid::column("GDATE", "Срок годности", 80), grid::column("MNN_NAME", "МНН", 150), grid::column("SERIES", "Серия"), gnvls,
                           grid::column("DISTRIB_DATA_DOC", "Дата прихода", 80)});
    auto *pageLayout = new QVBoxLayout(stockPage);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(DBGridEh1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(edtFind);
    layout->addWidget(pcTovars, 1);

    TblMemSelected.setExpiryTest([this](const QVariant &gdate) {
        // Without the link the index is 0 here.
        const int index = links_.expiryPeriodIndex ? links_.expiryPeriodIndex() : 0;
        return stock::isExpiryNear(ui::clock().now(), gdate.toDate(), index);
    });
    // Posting a quantity can make the model emit chosen, which ends the dialog through choose.
    connect(&TblMemSelected, &GoodsPickerRows::chosen, this, [this](int id, double quantity) { ui::guarded([&] { choose(id, quantity); }); });
    // Keeps the model's current row in step with the grid, in source-row terms.
    connect(DBGridEh1, &grid::DataGrid::currentRowChanged, this,
            [this](int) { ui::guarded([this] { TblMemSelected.setCurrentRow(DBGridEh1->currentSourceRow()); }); });
}

// The section name includes the computer name, so each workstation keeps its own placement.
QString TfrmFindTovar::placementSection() const { return QStringLiteral("Окно_подбора_товара") + links_.computerName; }

void TfrmFindTovar::prepare(const QString &searchText, const StockRowsModel &rows)
{
    edtFind->setText(searchText);
    TblMemSelected.fillFrom(rows);
    SelectedStockLineId = 0;
    SelectedQuantity = 0;
    // The result is reset so gridEnter does not see a previous run's Accepted, and a dialog closed
    // without a pick returns no pick.
    setResult(0);
}

int TfrmFindTovar::showModal() { return ui::runModal(*this); }

std::optional<stock::StockPick> TfrmFindTovar::chooseFrom(const QString &searchText, const StockRowsModel &rows)
{
    prepare(searchText, rows);
    showModal();
    // A zero quantity, left by prepare or by Escape, counts as no pick.
    if (SelectedQuantity > 0)
        return stock::StockPick{SelectedStockLineId, SelectedQuantity};
    return std::nullopt;
}

int TfrmFindTovar::chooseFromSearch(const QString &text)
{
    // Returns 0 when there is no search link, when the search gives no rows, or when nothing is
    // chosen.
    const StockRowsModel *rows = links_.searchStock ? links_.searchStock(text) : nullptr;
    if (!rows)
        return 0;
    const std::optional<stock::StockPick> chosen = chooseFrom(text, *rows);
    return chosen ? chosen->stockLineId : 0;
}

void TfrmFindTovar::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows, such as a window-system restore, skip the layout and placement restore.
    if (event->spontaneous())
        return;
    reportingErrors([this] {
        if (gridLayoutsAvailable())
            grid::showLayout(this, DBGridEh1, mnuConfig);
    });
    if (links_.settings)
        placement::restore(*links_.settings, placementSection(), *this);
    // An application-wide filter is used so key presses in the grid's cell editors, which are
    // descendants of the view, also reach eventFilter; hideEvent removes it.
    qApp->installEventFilter(this);
    DBGridEh1->view()->setFocus();
}

void TfrmFindTovar::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (event->spontaneous())
        return;
    qApp->removeEventFilter(this);
    reportingErrors([this] {
        if (gridLayoutsAvailable())
            grid::hideLayout(this, DBGridEh1);
    });
    if (links_.settings)
        placement::save(*links_.settings, placementSection(), *this);
}

bool TfrmFindTovar::isInsideGrid(QObject *object) const
{
    // Walks up the parent chain, so the view itself and any cell editor inside it both count.
    for (QObject *o = object; o; o = o->parent())
        if (o == DBGridEh1->view())
            return true;
    return false;
}

bool TfrmFindTovar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtFind && event->type() == QEvent::FocusIn) {
        // selectAll is deferred until the focus event has been handled, so the edit's own focus
        // handling does not undo the selection.
        QTimer::singleShot(0, edtFind, &QLineEdit::selectAll);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == edtFind && enter) {
        reportingErrors([this] { edtFindEnter(); });
        return true;
    }
    if (!isInsideGrid(watched))
        return false;
    if (enter) {
        reportingErrors([this] { gridEnter(); });
        return true;
    }
    // Escape only on the view itself rejects the dialog; Escape inside a cell editor goes to the
    // editor.
    if (key->key() == Qt::Key_Escape && watched == DBGridEh1->view()) {
        SelectedStockLineId = 0;
        SelectedQuantity = 0;
        reject();
        return true;
    }
    return false;
}

void TfrmFindTovar::edtFindEnter()
{
    // The search fills the stock tab, so that tab is brought forward.
    pcTovars->setCurrentIndex(0);
    const QString text = edtFind->text().trimmed();
    if (text.isEmpty() || !links_.searchStock)
        return;
    try {
        if (const StockRowsModel *rows = links_.searchStock(text))
            TblMemSelected.fillFrom(*rows);
    } catch (const std::exception &e) {
        // A search error is shown under the title, and focus stays in the edit.
        ui::showUnderTitle(QString::fromUtf8(e.what()), ui::Icon::Error);
        return;
    }
    DBGridEh1->view()->setFocus();
}

void TfrmFindTovar::gridEnter()
{
    if (TblMemSelected.rowCount() == 0)
        return;
    // A quantity being typed is posted first.
    if (QWidget *editor = QApplication::focusWidget(); editor && editor != DBGridEh1->view() && isInsideGrid(editor)) {
        QAbstractItemDelegate *delegate = DBGridEh1->view()->itemDelegate();
        // Commits the typed quantity and closes the editor; the commit may already emit chosen and
        // accept the dialog.
        emit delegate->commitData(editor);
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    // Stops if the commit above accepted or hid the dialog.
    if (result() == QDialog::Accepted || !isVisible())
        return;
    const int row = DBGridEh1->currentSourceRow() >= 0 ? DBGridEh1->currentSourceRow() : 0;
    // A row with no quantity yet gets the model's entered quantity; a row that already has one is
    // left unchanged.
    if (TblMemSelected.selectedQuantity(row) == 0) {
        const int column = TblMemSelected.fieldIndex(QStringLiteral("SELECTEDQNT"));
        TblMemSelected.setData(TblMemSelected.index(row, column), TblMemSelected.enterQuantity(row));
    }
}

void TfrmFindTovar::choose(int stockLineId, double quantity)
{
    SelectedStockLineId = stockLineId;
    SelectedQuantity = quantity;
    accept();
}
