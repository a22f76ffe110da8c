/*
 * Shows and edits one outgoing invoice: the header gives its number, date and client, and the grid
 * gives its lines. Tag holds the open document's id; zero or below means none, and most actions
 * then do nothing. The statements run on the transaction TrCheck, which is started on demand and
 * committed with retaining after each change; in AddStockLine and lineEdited a database error
 * rolls back with retaining and is shown. Picked stock lines arrive through AddStockLine, and
 * quantity and discount edits arrive through the grid model's onEdit hook; line changes rewrite
 * the totals, and the lines are reread after each. Saving or reserving writes the header and asks
 * for the recount; a save then forgets the document and switches to the receipt tab.
 */
#include "workplace/naklad/UFormRashodNakl.h"

#include "workplace/client/UFormSelClient.h"
#include "workplace/naklad/UNakladQuestion.h"
#include "data/naklad/NakladSql.h"
#include "data/receipt/PrintMark.h"
#include "data/receipt/QuantityRule.h"
#include "data/receipt/ReceiptDbErrors.h"
#include "data/receipt/ReceiptLocks.h"
#include "data/receipt/ReceiptSql.h"
#include "data/revenue/DatasetReportRows.h"
#include "data/ui/grid/GridLayouts.h"
#include "platform/db/Decimal.h"
#include "platform/db/Error.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "platform/report/Report.h"
#include "platform/ui/MenuButton.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/NamedWidget.h"

#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The name column, where focusGrid puts the cursor.
const QString kNameField = QStringLiteral("TRADE_NAME");

template <class Button = QToolButton>
Button *makeButton(QWidget *parent, const char *name, const QString &text, const QString &hint = {})
{
    auto *button = ui::named<Button>(name, parent);
    button->setText(text);
    button->setToolTip(hint);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

// Columns whose own editor takes typed characters, so no floating search opens over them.
bool editsItself(const QString &field) { return field == QLatin1String("QNT_SALE") || field == QLatin1String("DISCOUNT_PROC"); }

}

TfrmRashodNaklad::TfrmRashodNaklad(fb::Attachment &db, QWidget *parent)
    : TWorkForm(parent), TrCheck(db), SQLHeader(db, TrCheck), SQLNakladLines(db, TrCheck), SQLSave(db, TrCheck, QString::fromUtf8(nakladsql::kSave)),
      SQLReserve(db, TrCheck, QString::fromUtf8(nakladsql::kReserve)), SQLSetClient(db, TrCheck, QString::fromUtf8(nakladsql::kSetClient)),
      SQLAddLine(db, TrCheck, QString::fromUtf8(receiptsql::kAddLine)), SQLFindTovar(db, TrCheck, QString::fromUtf8(receiptsql::kFindTovar)),
      SQLWriteTotals(db, TrCheck, QString::fromUtf8(nakladsql::kWriteTotals)), SQLLineQuantity(db, TrCheck, QString::fromUtf8(nakladsql::kLineQuantity)),
      SQLLineOfStock(db, TrCheck, QString::fromUtf8(nakladsql::kLineOfStock)), SQLSetQuantity(db, TrCheck, QString::fromUtf8(nakladsql::kSetQuantity)),
      SQLSetDiscount(db, TrCheck, QString::fromUtf8(nakladsql::kSetDiscount)), db_(db), linesModel_(&SQLNakladLines)
{
    setObjectName(QStringLiteral("frmRashodNaklad"));
    setWindowTitle(QStringLiteral("Расходная накладная"));
    SQLHeader.setSelectSql(QString::fromUtf8(nakladsql::kHeader));
    SQLNakladLines.setSelectSql(QString::fromUtf8(receiptsql::kCheckLines));
    // Grid edits are written through lineEdited, and its result tells the model whether the
    // database took the change.
    linesModel_.onEdit = [this](int row, const QString &field, const QVariant &value) {
        bool taken = false;
        ui::guarded([&] { taken = lineEdited(row, field, value); });
        return taken;
    };
    buildControls();
    buildGridColumns();
}

TfrmRashodNaklad::~TfrmRashodNaklad() = default;

void TfrmRashodNaklad::buildControls()
{
    edtDateDoc = ui::named<QDateTimeEdit>("edtDateDoc", this);
    edtDateDoc->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    edtDateDoc->setReadOnly(true);
    edtNumDoc = ui::named<QLineEdit>("edtNumDoc", this);
    edtNumDoc->setReadOnly(true);
    edtClientName = ui::named<QLineEdit>("edtClientName", this);
    edtClientName->setReadOnly(true);
    edtClientNameButton = makeButton(this, "edtClientNameButton", QStringLiteral("..."));
    connect(edtClientNameButton, &QToolButton::clicked, this, ui::guard([this] { edtClientNameButtonClick(); }));

    btnSaveNaklad = makeButton(this, "btnSaveNaklad", QStringLiteral("Сохранить"), QStringLiteral("Сохранить накладную"));
    connect(btnSaveNaklad, &QToolButton::clicked, this, ui::guard([this] { btnSaveNakladClick(); }));
    btnReserved = makeButton(this, "btnReserved", QStringLiteral("Отложить"), QStringLiteral("Отложить товар"));
    connect(btnReserved, &QToolButton::clicked, this, ui::guard([this] { btnReservedClick(); }));
    mnuPrint = ui::named<QMenu>("mnuPrint", this);
    btnPrint = makeButton<ui::MenuButton>(this, "btnPrint", QStringLiteral("Печать"));
    btnPrint->setMenu(mnuPrint);
    mnuTypePay = ui::named<QMenu>("mnuTypePay", this);
    // btnNoKKM carries the chosen write-off type. rebuildTypeMenu fills its menu, and
    // SelectTypePay checks the button and copies the item's id into its Tag; Tag 0 means no type
    // chosen.
    btnNoKKM = makeButton<ui::MenuButton>(this, "btnNoKKM", QStringLiteral("Выберите тип списания"));
    btnNoKKM->setCheckable(true);
    btnNoKKM->setMenu(mnuTypePay);
    btnNoKKM->setProperty("Tag", 0);
    connect(mnuTypePay, &QMenu::triggered, this, [this](QAction *item) { ui::guarded([this, item] { SelectTypePay(item); }); });

    DBGridEh1 = ui::named<grid::DataGrid>("DBGridEh1", this);
    DBGridEh1->setModel(&linesModel_);
    // The filter routes the grid view's key presses to DBGridEh1KeyPress.
    DBGridEh1->view()->installEventFilter(this);
    frxReport1 = new report::Report(this);
    frxReport1->setObjectName(QStringLiteral("frxReport1"));
    // The report reads the invoice lines from the same SQLNakladLines the grid shows.
    frxReport1->setDataset(QStringLiteral("Товары в накладной"), std::make_shared<DatasetReportRows>(SQLNakladLines));

    auto *toolbar = new QHBoxLayout;
    for (QToolButton *button : {btnSaveNaklad, btnReserved, btnPrint, btnNoKKM})
        toolbar->addWidget(button);
    toolbar->addStretch();
    auto *client = new QHBoxLayout;
    client->addWidget(edtClientName, 1);
    client->addWidget(edtClientNameButton);
    auto *header = new QFormLayout;
    header->addRow(QStringLiteral("Дата документа"), edtDateDoc);
    header->addRow(QStringLiteral("Номер документа"), edtNumDoc);
    header->addRow(QStringLiteral("Контрагент"), client);
    auto *top = new QHBoxLayout;
    top->addLayout(header, 1);
    top->addLayout(toolbar, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGridEh1, 1);
}

void TfrmRashodNaklad::buildGridColumns()
{
    const QString money = QStringLiteral("0.00");
    grid::Column gnvls = grid::column("GNVLS", "ЖНВЛС", 20);
    gnvls.checkBoxes = true;
    gnvls.verticalTitle = true;
    // Only QNT_SALE and DISCOUNT_PROC are editable, matching editsItself and lineEdited.
    DBGridEh1->setColumns({grid::column("TRADE_NAME", "Наименование", 250), grid::column("FABR_NAME", "Производитель", 150),
                           grid::column("QNT_SALE", "Кол-во|упаковок", 70).editable(), grid::column("PRICE_SALE", "Цена продажи", 70).formatted(money),
                           grid::column("SUM_LINE", "Сумма", 70).formatted(money), grid::column("DISCOUNT_PROC", "Скидка|%", 50).editable(),
                           grid::column("DISCOUNT_SUM", "Скидка|сумма", 60).formatted(money),
                           grid::column("PRICE_WITH_DISCOUNT", "Цена со скидкой", 70).formatted(money),
                           grid::column("SUM_WITH_DISCOUNT", "Итого", 70).formatted(money), gnvls, grid::column("QNT_BALANCE", "Остаток", 60),
                           grid::column("QNT_RESERVED", "Резерв", 60), grid::column("FASOVKA", "Фасовка", 60)});
}

// ---- the document ----

void TfrmRashodNaklad::receiveDocument(int documentId)
{
    Tag = documentId;
    // The tab is shown before openDocument reads the header and lines.
    if (links_.showTab)
        links_.showTab();
    openDocument();
}

void TfrmRashodNaklad::FormShow()
{
    // A document that is already taken is reread each time the form shows.
    if (gridLayoutsAvailable())
        grid::showLayout(this, DBGridEh1, nullptr);
    if (Tag > 0)
        openDocument();
}

void TfrmRashodNaklad::FormHide()
{
    removeFloatingEdit();
    if (gridLayoutsAvailable())
        grid::hideLayout(this, DBGridEh1);
    // Commits any open transaction on hide; the next action starts a new one through
    // ensureStarted.
    if (TrCheck.isActive())
        TrCheck.commit();
}

void TfrmRashodNaklad::rebuildTypeMenu()
{
    mnuTypePay->clear();
    const QStringList ids = links_.payTypeIds ? links_.payTypeIds() : QStringList{};
    const std::array<QString, 4> buttons = links_.payButtonTypes ? links_.payButtonTypes() : std::array<QString, 4>{};
    // Each item's Tag is the write-off type id that SelectTypePay later reads; missing links give
    // empty inputs.
    for (const WriteOffType &type : writeOffTypes(ids, buttons)) {
        QAction *item = mnuTypePay->addAction(type.name);
        item->setProperty("Tag", type.id);
    }
}

void TfrmRashodNaklad::openDocument()
{
    rebuildTypeMenu();
    // The transaction must run before the header and lines are opened on it.
    TrCheck.ensureStarted();
    SQLHeader.setParam(QStringLiteral("ID"), Tag);
    SQLHeader.open();
    // With no header row, the number is left empty and the date gets an invalid QDateTime.
    edtNumDoc->setText(SQLHeader.rowCount() > 0 ? SQLHeader.value(0, QStringLiteral("NUM_DOC")).toString() : QString());
    edtDateDoc->setDateTime(SQLHeader.rowCount() > 0 ? SQLHeader.value(0, QStringLiteral("DT_OPENED")).toDateTime() : QDateTime());
    if (links_.buildPrintMenu)
        links_.buildPrintMenu(mnuPrint, this);
    reopenLines();
    focusGrid();
}

void TfrmRashodNaklad::reopenLines()
{
    // The current row is kept across the reopen when it still exists.
    const int row = DBGridEh1->currentRow();
    SQLNakladLines.setParam(QStringLiteral("CHECK_ID"), Tag);
    SQLNakladLines.open();
    if (row >= 0 && row < SQLNakladLines.rowCount())
        DBGridEh1->setCurrentRow(row);
}

void TfrmRashodNaklad::focusGrid()
{
    DBGridEh1->setFocus();
    const int column = DBGridEh1->columnOfField(kNameField);
    if (SQLNakladLines.rowCount() > 0 && column >= 0) {
        // With no current row the cursor goes to the first row; with no lines or no name column,
        // only the focus moves.
        const int row = std::max(0, DBGridEh1->currentRow());
        DBGridEh1->view()->setCurrentIndex(DBGridEh1->gridModel()->index(row, column));
    }
}

void TfrmRashodNaklad::AddStockLine(int stockLineId, double quantity)
{
    // A pick is dropped when no document is open.
    if (Tag <= 0)
        return;
    TrCheck.ensureStarted();
    SQLLineOfStock.setParam(QStringLiteral("CHECK_ID"), Tag);
    SQLLineOfStock.setParam(QStringLiteral("PRIHOD_DOC_TOVAR"), stockLineId);
    // Finds this document's line for the stock line, null when there is none.
    const QVariant lineId = SQLLineOfStock.executeScalar();
    SQLLineOfStock.close();
    if (!lineId.isNull()) {
        // A second pick of the same goods adds to its line.
        SQLLineQuantity.setParam(QStringLiteral("ID"), lineId);
        const QVariant packs = SQLLineQuantity.executeScalar();
        SQLLineQuantity.close();
        // Example: 2 packs already in the line and 1.5 picked send 3.5 through setQuantity, which
        // still applies the quantity rule; the totals are rewritten only when it returns true.
        if (!packs.isNull() && setQuantity(lineId.toInt(), qtyParam(qtyOf(packs) + qtyOf(quantity))))
            writeTotals();
        TrCheck.commitRetaining();
        reopenLines();
        return;
    }
    try {
        // An fb::Error coming out of retryConcurrent rolls back the work since the last commit and
        // is shown as a warning.
        receipterrors::retryConcurrent([&] { addLine(stockLineId, qtyOf(quantity)); });
        writeTotals();
        TrCheck.commitRetaining();
    } catch (const fb::Error &error) {
        if (TrCheck.isActive())
            TrCheck.rollbackRetaining();
        ui::showMessage(QStringLiteral("Ошибка"), error.message(), ui::Icon::Warning);
    }
    // The lines are reread after success and after failure, so the grid shows what is stored.
    reopenLines();
}

void TfrmRashodNaklad::addLine(int stockLineId, Qty requested)
{
    const receipt::StockLine stock = receipt::stockLine(db_, TrCheck, stockLineId);
    const LineQuantity none{0, stock.unitsPerPack, std::nullopt};
    // The rule is applied to an empty line against the free balance; no result means nothing can
    // be added, and NoFreeStock is thrown.
    const auto allowed = receipt::applyQuantityRule(none, requested, stock.freeBalance);
    if (!allowed)
        throw receipt::NoFreeStock();
    SQLFindTovar.setParam(QStringLiteral("ID"), stockLineId);
    const QVariant price = SQLFindTovar.executeScalar();
    SQLFindTovar.close();
    SQLAddLine.setParam(QStringLiteral("CHECK_ID"), Tag);
    SQLAddLine.setParam(QStringLiteral("PRIHOD_DOC_TOVAR"), stockLineId);
    // The value read by SQLFindTovar becomes the new line's PRICE_SALE.
    SQLAddLine.setParam(QStringLiteral("PRICE_SALE"), price);
    SQLAddLine.setParam(QStringLiteral("QNT_SALE"), qtyParam(allowed->packs));
    // New lines start with a zero discount at two decimals.
    SQLAddLine.setParam(QStringLiteral("DISCOUNT_PROC"), QVariant::fromValue(fb::Decimal(0, 2)));
    SQLAddLine.execute();
    // Another workstation may have reserved since the read: cut to what is free now.
    const LineQuantity capped = receipt::cappedByStock(db_, TrCheck, stockLineId, none, *allowed, requested);
    // When nothing was cut and the line has no portion units, the inserted packs stand; otherwise
    // the line is found again and set to the capped packs through setQuantity.
    if (capped.packs == allowed->packs && !allowed->units)
        return;
    // The units of a portioned line, as the rule counts them.
    SQLLineOfStock.setParam(QStringLiteral("CHECK_ID"), Tag);
    SQLLineOfStock.setParam(QStringLiteral("PRIHOD_DOC_TOVAR"), stockLineId);
    const QVariant added = SQLLineOfStock.executeScalar();
    SQLLineOfStock.close();
    if (!added.isNull())
        setQuantity(added.toInt(), qtyParam(capped.packs));
}

bool TfrmRashodNaklad::lineEdited(int row, const QString &field, const QVariant &value)
{
    // Edits are refused without a document or for a row outside the lines.
    if (Tag <= 0 || row < 0 || row >= SQLNakladLines.rowCount())
        return false;
    const int lineId = SQLNakladLines.value(row, QStringLiteral("ID")).toInt();
    TrCheck.ensureStarted();
    bool taken = false;
    try {
        // Only quantity and discount are written; any other field is refused.
        taken = field == QLatin1String("QNT_SALE") ? setQuantity(lineId, value) : field == QLatin1String("DISCOUNT_PROC") ? setDiscount(lineId, value) : false;
        if (taken)
            writeTotals();
        TrCheck.commitRetaining();
    } catch (const fb::Error &error) {
        if (TrCheck.isActive())
            TrCheck.rollbackRetaining();
        // The error is shown under the title, and the edit is reported as not taken.
        ui::showUnderTitle(error.message(), ui::Icon::Error);
        taken = false;
    }
    reopenLines();
    return taken;
}

bool TfrmRashodNaklad::setQuantity(int lineId, const QVariant &value)
{
    // Text that does not read as a decimal is refused without touching the database.
    const auto typed = fb::Decimal::fromString(value.toString());
    if (!typed)
        return false;
    // Another workstation may reserve the same goods between the read and the
    // write: the write then changes nothing and the rule runs again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Each attempt rereads the packs, units per pack, portion units (null when none) and the
        // line's free balance.
        SQLLineQuantity.setParam(QStringLiteral("ID"), lineId);
        SQLLineQuantity.execute();
        if (!SQLLineQuantity.next()) {
            SQLLineQuantity.close();
            changedElsewhere(); // the line or the open document is gone
            return false;
        }
        const QVariant units = SQLLineQuantity.value(2);
        const LineQuantity before{qtyOf(SQLLineQuantity.value(0)), SQLLineQuantity.value(1).toInt(),
                                  units.isNull() ? std::nullopt : std::optional<int>(units.toInt())};
        const Qty freeBalance = qtyOf(SQLLineQuantity.value(3));
        SQLLineQuantity.close();
        // The rule gets the line as stored, the typed quantity rescaled to four decimals, and the
        // free balance.
        const auto after = receipt::applyQuantityRule(before, typed->rescaled(4).value, freeBalance);
        if (!after)
            return false; // 0 or below: the old quantity stays
        // An unchanged result counts as taken, though nothing is written.
        if (after->packs == before.packs && after->units == before.units)
            return true;
        SQLSetQuantity.setParam(QStringLiteral("ID"), lineId);
        SQLSetQuantity.setParam(QStringLiteral("QNT_SALE"), qtyParam(after->packs));
        // With OLD_QNT_SALE the write changes no row if the packs moved since the read, and the
        // loop tries again; GROWTH is the change, e.g. 2 to 5 packs gives 3.
        SQLSetQuantity.setParam(QStringLiteral("OLD_QNT_SALE"), qtyParam(before.packs));
        SQLSetQuantity.setParam(QStringLiteral("GROWTH"), qtyParam(after->packs - before.packs));
        SQLSetQuantity.setParam(QStringLiteral("QNT_FASOVKA"), after->units ? QVariant(*after->units) : QVariant());
        SQLSetQuantity.execute();
        if (SQLSetQuantity.rowsAffected() > 0)
            return true;
    }
    // After three attempts with no row written, the edit is refused.
    return false;
}

bool TfrmRashodNaklad::setDiscount(int lineId, const QVariant &value)
{
    const auto percent = fb::Decimal::fromString(value.toString());
    if (!percent)
        return false;
    SQLSetDiscount.setParam(QStringLiteral("ID"), lineId);
    // The percent is stored at two decimals; no affected row reports the edit as not taken.
    SQLSetDiscount.setParam(QStringLiteral("DISCOUNT_PROC"), QVariant::fromValue(percent->rescaled(2)));
    SQLSetDiscount.execute();
    return SQLSetDiscount.rowsAffected() > 0;
}

void TfrmRashodNaklad::writeTotals()
{
    // Callers run this after each stored line change and before the save, inside the same
    // transaction.
    SQLWriteTotals.setParam(QStringLiteral("ID"), Tag);
    SQLWriteTotals.execute();
}

void TfrmRashodNaklad::SelectTypePay(QAction *item)
{
    btnNoKKM->setChecked(true);
    btnNoKKM->setText(item->text());
    // btnSaveNakladClick sends this id as TYPE_PAY.
    typePayId_ = item->property("Tag").toInt();
    btnNoKKM->setProperty("Tag", typePayId_);
}

void TfrmRashodNaklad::changedElsewhere()
{
    // The message names where the document was marked when markedElsewhereText finds it, and gives
    // a general text otherwise; the document is then reread.
    const QString marked = Tag > 0 ? receipt::markedElsewhereText(db_, Tag) : QString();
    ui::showMessage(QStringLiteral("Ошибка"), marked.isEmpty() ? QStringLiteral("Накладная уже проведена или удалена на другом рабочем месте.") : marked,
                    ui::Icon::Warning);
    if (Tag > 0)
        openDocument();
}

bool TfrmRashodNaklad::writeHeader(fb::Statement &statement)
{
    statement.setParam(QStringLiteral("ID"), Tag);
    TrCheck.ensureStarted();
    statement.execute();
    // Zero rows means the header no longer matched; the commit still runs before the user is told.
    const qint64 changed = statement.rowsAffected();
    TrCheck.commitRetaining();
    if (changed == 0)
        changedElsewhere();
    return changed > 0;
}

bool TfrmRashodNaklad::changeState(fb::Statement &statement)
{
    if (!writeHeader(statement))
        return false;
    // The recount runs after every header change that was stored, when the link is set.
    if (links_.recount)
        links_.recount();
    return true;
}

void TfrmRashodNaklad::leaveAsAnswered(int answer)
{
    // Answers of the leave question take the same path as the toolbar buttons.
    if (answer == TfrmNakladQuestion::kSave)
        btnSaveNaklad->click();
    else if (answer == TfrmNakladQuestion::kReserve)
        btnReserved->click();
}

void TfrmRashodNaklad::btnSaveNakladClick()
{
    if (Tag <= 0)
        return;
    removeFloatingEdit();
    // With no write-off type chosen the user must confirm, and any answer but Yes stops the save.
    if (typePayId_ == 0
        && ui::showMessage(ui::applicationTitle(), QStringLiteral("Тип списания не выбран. Сохранить накладную?"), ui::Icon::Question, ui::buttons::YesNo,
                           ui::Button::No)
               != ui::Button::Yes)
        return;
    SQLSave.setParam(QStringLiteral("TYPE_PAY"), typePayId_);
    // The totals go with the close, in its transaction, from the lines as stored now.
    TrCheck.ensureStarted();
    writeTotals();
    if (!changeState(SQLSave))
        return;
    // The saved document is forgotten: with Tag 0 and both queries closed, FormShow will not
    // reopen it.
    Tag = 0;
    SQLNakladLines.close();
    SQLHeader.close();
    if (links_.toReceiptTab)
        links_.toReceiptTab();
}

void TfrmRashodNaklad::btnReservedClick()
{
    if (Tag <= 0)
        return;
    removeFloatingEdit();
    // A failed reserve has already been reported by writeHeader, and the form stays on the
    // document.
    changeState(SQLReserve);
}

void TfrmRashodNaklad::edtClientNameButtonClick()
{
    TfrmSelClient *picker = links_.clientPicker;
    if (!picker)
        return;
    picker->SelectedClientId = clientId_;
    picker->SelectedClientName = edtClientName->text();
    // Nothing happens when the picker is cancelled or returns the same client.
    if (picker->execute() != QDialog::Accepted || picker->SelectedClientId == clientId_)
        return;
    // With an open document the client is written first, and the field changes only when that
    // write took; without one, only the field changes.
    if (Tag > 0 && SQLHeader.rowCount() > 0) {
        SQLSetClient.setParam(QStringLiteral("CLIENT_ID"), picker->SelectedClientId);
        if (!writeHeader(SQLSetClient))
            return;
    }
    clientId_ = picker->SelectedClientId;
    edtClientName->setText(picker->SelectedClientName);
    edtClientName->setProperty("Tag", clientId_);
}

// ---- keys and the floating search box ----

bool TfrmRashodNaklad::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return TWorkForm::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Only the grid view's presses are handled here; a press counts as taken when
    // DBGridEh1KeyPress accepted it.
    if (watched == DBGridEh1->view()) {
        bool handled = false;
        ui::guarded([&] {
            DBGridEh1KeyPress(key);
            handled = key->isAccepted();
        });
        return handled;
    }
    return TWorkForm::eventFilter(watched, event);
}

void TfrmRashodNaklad::DBGridEh1KeyPress(QKeyEvent *event)
{
    // The key starts ignored so the grid gets it; a hidden form or a key already taken as a hot
    // key leaves it that way.
    event->ignore();
    if (!isVisible() || (links_.hotKeyHandled && links_.hotKeyHandled()))
        return;
    auto *view = DBGridEh1->view();
    const int column = view->currentIndex().column();
    const QString field = column >= 0 && column < DBGridEh1->columnCount() ? DBGridEh1->column(column).fieldName : QString();
    // Escape rereads the lines from the database.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        reopenLines();
        return;
    }
    // Enter with no editor open rereads the lines and, off the name column, moves the cursor back
    // to it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (view->indexWidget(view->currentIndex()) || view->focusWidget() != view)
            return; // the editor posts the line; the next Enter moves on
        event->accept();
        reopenLines();
        if (field != kNameField)
            focusGrid();
        return;
    }
    const QString text = event->text();
    // Only printable characters open the search, and never over the quantity and discount columns.
    if (text.isEmpty() || !text.at(0).isPrint() || editsItself(field))
        return;
    event->accept();
    // The search box opens over the grid seeded with the typed character, and its Enter goes to
    // floatingEditEnter.
    desk::FloatingSearchEdit::openOver(DBGridEh1->view(), text, FloatingEdit, this, [this](const QString &typed) { floatingEditEnter(typed); });
}

// Called before saving, reserving and hiding, so no search box stays open over the grid.
void TfrmRashodNaklad::removeFloatingEdit()
{
    if (FloatingEdit)
        FloatingEdit->dismiss();
}

void TfrmRashodNaklad::floatingEditEnter(const QString &text)
{
    // After links_.searchStock has the text, the lines are reread and the cursor returns to the
    // name column, so any line it added shows.
    if (links_.searchStock)
        links_.searchStock(text);
    reopenLines();
    focusGrid();
}
