/*
 * Turns keys reaching the counting grid into scanning and counting actions. One application-wide
 * event filter sees key presses and focus losses of the view and of any cell editor inside it.
 * Printable keys build a timed scan buffer. On Enter, counting::decideEnter judges the buffer and
 * the current column, and enter() carries out its choice. Keys arriving while Enter is handled are
 * held with their arrival time and replayed after it. A refused edit is kept and shown once, with
 * the editor reopened on the typed value.
 */
#include "workplace/inventory/counting/CountingKeys.h"

#include "data/inventory/InventorySheet.h"
#include "data/inventory/counting/ScanDecision.h"
#include "data/stock/StockSearch.h"
#include "data/text/TextUtils.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/MessageService.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QMetaProperty>
#include <utility>

namespace {

using counting::SheetColumn;

// Maps a field name to the column kind decideEnter expects; a field not listed, PRIHOD_DOC_TOVAR
// for example, counts as TradeName.
SheetColumn columnOf(const QString &field)
{
    static const QHash<QString, SheetColumn> columns{{QStringLiteral("TRADE_NAME"), SheetColumn::TradeName},
                                                     {QStringLiteral("FABR_NAME"), SheetColumn::FabrName},
                                                     {QStringLiteral("CUR_BALANCE"), SheetColumn::CurBalance},
                                                     {QStringLiteral("REAL_BALANCE"), SheetColumn::RealBalance},
                                                     {QStringLiteral("PRICE_DISTRIB"), SheetColumn::PriceDistrib},
                                                     {QStringLiteral("PRICE_ROZN"), SheetColumn::PriceRozn},
                                                     {QStringLiteral("EAN13"), SheetColumn::Ean13},
                                                     {QStringLiteral("SERIES_TOVAR"), SheetColumn::Series},
                                                     {QStringLiteral("GDATE"), SheetColumn::GDate},
                                                     {QStringLiteral("FASOVKA"), SheetColumn::Fasovka}};
    return columns.value(field, SheetColumn::TradeName);
}

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

const QString kTradeName = QStringLiteral("TRADE_NAME");
const QString kRealBalance = QStringLiteral("REAL_BALANCE");

}

CountingKeys::CountingKeys(grid::DataGrid *grid, InventorySheet &sheet, CountingHooks hooks, QObject *parent)
    : QObject(parent), grid_(grid), sheet_(sheet), hooks_(std::move(hooks))
{
    // The grid's cell editors come and go; one filter before everything sees their keys too.
    qApp->installEventFilter(this);
}

CountingKeys::~CountingKeys() { qApp->removeEventFilter(this); }

// Walks up the parents, so a cell editor, whose parent chain reaches the view, counts as inside
// the grid.
bool CountingKeys::inGrid(QObject *object) const
{
    for (QObject *o = object; o; o = o->parent())
        if (o == grid_->view())
            return true;
    return false;
}

bool CountingKeys::isEditing() const
{
    const grid::GridView *view = grid_->view();
    return view->indexWidget(view->currentIndex()) != nullptr;
}

// Commits any open editor and returns false when a refusal was kept meanwhile; showRefusedEdit has
// then shown it and reopened the editor.
bool CountingKeys::saveEdit()
{
    grid_->view()->commitPendingEdit();
    return !showRefusedEdit();
}

void CountingKeys::keepRefusedEdit(int sheetRow, const QString &field, const QVariant &typed, const QString &message)
{
    // Only one refusal is kept: a later one replaces the earlier, and only the first schedules the
    // queued display, so one message appears. When saveEdit shows it first, the queued call finds
    // nothing.
    const bool queued = refused_.has_value();
    refused_ = RefusedEdit{sheetRow, field, typed, message};
    // Written by a move of the current cell or a click elsewhere: shown after it.
    if (!queued)
        QMetaObject::invokeMethod(
            this, [this] { ui::guarded([this] { showRefusedEdit(); }); }, Qt::QueuedConnection);
}

bool CountingKeys::showRefusedEdit()
{
    if (!refused_)
        return false;
    // Taken out before the message box, so another call during or after it shows nothing again.
    const RefusedEdit edit = *std::exchange(refused_, std::nullopt);
    ui::showMessage(QStringLiteral("Ошибка"), edit.message, ui::Icon::Warning);
    const int column = grid_->columnOfField(edit.field);
    // The refusal still counts as shown when the sheet is closed or the row or column is gone;
    // only the cell is not reopened.
    if (!sheet_.isOpen() || edit.sheetRow < 0 || edit.sheetRow >= sheet_.rowCount() || column < 0)
        return true;
    grid::GridView *view = grid_->view();
    // The sheet row is mapped through the grid model, since the grid's row numbers need not equal
    // the sheet's.
    const QModelIndex cell = view->model()->index(grid_->gridModel()->rowOfSourceRow(edit.sheetRow), column);
    view->setFocus();
    view->setCurrentIndex(cell);
    view->edit(cell);
    if (QWidget *editor = view->indexWidget(cell)) {
        // The typed value goes back through the editor's user property, a line edit's text for
        // example, so the refused value is what the user sees.
        const QMetaProperty property = editor->metaObject()->userProperty();
        if (property.isValid())
            property.write(editor, edit.typed);
    }
    return true;
}

// RevertModelCache closes the editor without committing it, so its typed text is dropped rather
// than written.
void CountingKeys::abandonEdit()
{
    grid::GridView *view = grid_->view();
    if (!isEditing())
        return;
    if (QWidget *editor = view->indexWidget(view->currentIndex()))
        emit view->itemDelegateForIndex(view->currentIndex())->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

QString CountingKeys::currentField() const
{
    const QModelIndex current = grid_->view()->currentIndex();
    if (!current.isValid() || current.column() >= grid_->columnCount())
        return kTradeName;
    return grid_->column(current.column()).fieldName.toUpper();
}

int CountingKeys::currentSheetRow() const { return sheet_.isOpen() ? grid_->currentSourceRow() : -1; }

bool CountingKeys::currentEditable() const
{
    const QModelIndex current = grid_->view()->currentIndex();
    return current.isValid() && (current.flags() & Qt::ItemIsEditable);
}

void CountingKeys::selectField(const QString &field)
{
    const int column = grid_->columnOfField(field);
    const QModelIndex current = grid_->view()->currentIndex();
    if (column < 0 || !current.isValid())
        return;
    grid_->view()->setCurrentIndex(grid_->view()->model()->index(current.row(), column));
}

// Uses the TRADE_NAME column, or column 0 when the grid has none.
void CountingKeys::makeCurrent(int sheetRow)
{
    const int row = grid_->gridModel()->rowOfSourceRow(sheetRow);
    const int column = std::max(0, grid_->columnOfField(kTradeName));
    grid_->view()->setCurrentIndex(grid_->view()->model()->index(row, column));
}

void CountingKeys::refreshCurrent()
{
    const int row = currentSheetRow();
    if (row >= 0 && row < sheet_.rowCount())
        sheet_.refreshRow(row);
}

bool CountingKeys::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::FocusOut)
        return false;
    if (!watched->isWidgetType() || !inGrid(watched))
        return false;
    if (type == QEvent::FocusOut) {
        // Leaving the grid saves the row being edited.
        QWidget *next = QApplication::focusWidget();
        // Not while Enter is being handled, nor when focus only moves between the view and its
        // editor.
        if (isEditing() && !busy_ && (!next || !inGrid(next)))
            ui::guarded([this] { saveEdit(); });
        return false;
    }
    auto *key = static_cast<QKeyEvent *>(event);
    // A key a cell editor leaves to its parents reaches the viewport and the view too.
    QWidget *focus = QApplication::focusWidget();
    // Each key is handled once, at the widget with focus: the viewport always passes, and the view
    // passes while an editor inside it holds focus.
    if (watched == grid_->view()->viewport() || (watched == grid_->view() && focus && focus != grid_->view() && inGrid(focus)))
        return false;
    if (busy_) {
        // Held keys are copies stamped with the buffer's current time; they are swallowed now and
        // sent on by replayHeld.
        held_.push_back({std::make_unique<QKeyEvent>(QEvent::KeyPress, key->key(), key->modifiers(), key->text()), buffer_.now()});
        return true;
    }
    bool swallowed = false;
    ui::guarded([&] { swallowed = onKey(static_cast<QWidget *>(watched), key); });
    return swallowed;
}

bool CountingKeys::onKey(QWidget *target, QKeyEvent *key)
{
    const int code = key->key();
    if (isEnter(code)) {
        busy_ = true;
        // Done clears the buffer and busy_ whether enter() returns or throws, before the held keys
        // are replayed, so these are handled as ordinary keys.
        struct Done
        {
            CountingKeys *keys;
            ~Done()
            {
                keys->buffer_.clear();
                keys->busy_ = false;
            }
        };
        {
            Done done{this};
            enter();
        }
        replayHeld();
        return true;
    }
    // With an editor open the arrow is handled here. The row is saved first, and a refusal keeps
    // the cell. Otherwise the current cell moves one row; at the first or last row it stays and
    // the key is still swallowed.
    if (code == Qt::Key_Up || code == Qt::Key_Down) {
        buffer_.clear();
        if (!isEditing())
            return false;
        if (!saveEdit())
            return true;
        buffer_.clear();
        const QModelIndex current = grid_->view()->currentIndex();
        const int row = current.row() + (code == Qt::Key_Up ? -1 : 1);
        if (row >= 0 && row < grid_->view()->model()->rowCount())
            grid_->view()->setCurrentIndex(current.sibling(row, current.column()));
        return true;
    }
    if (code == Qt::Key_Escape) {
        if (!isEditing() && hooks_.focusFilter)
            hooks_.focusFilter();
        return false;
    }
    // The buffer loses its last character and the key still reaches the widget.
    if (code == Qt::Key_Backspace) {
        buffer_.backspace();
        return false;
    }
    const QString text = key->text();
    // Only a single character typed without Ctrl or Alt that counting::isSearchKeyChar accepts
    // goes into the buffer.
    if (text.size() != 1 || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) || !counting::isSearchKeyChar(text[0]))
        return false;
    if (target == grid_->view() && currentEditable())
        return false; // the view opens the cell editor and hands it this key: counted there
    // A replayed key is typed with the time it first came, not the time of the replay.
    if (replayedAt_)
        buffer_.type(text[0], *replayedAt_);
    else
        buffer_.type(text[0]);
    // In a cell that cannot be edited the grid has nothing to do with the character.
    return target == grid_->view();
}

void CountingKeys::enter()
{
    // Read before the decision, since several branches clear the buffer.
    const QString field = currentField();
    const QString scan = buffer_.text();
    switch (counting::decideEnter(buffer_, columnOf(field))) {
    case counting::EnterAction::FocusFilterOrCountColumn:
        // From REAL_BALANCE the filter gets focus, and from EAN13 or PRICE_ROZN the cursor jumps
        // to REAL_BALANCE. Then any open edit is saved and the row refreshed.
        if (field == kRealBalance) {
            if (hooks_.focusFilter)
                hooks_.focusFilter();
        } else if (field == u"EAN13" || field == u"PRICE_ROZN") {
            selectField(kRealBalance);
        }
        if (saveEdit())
            refreshCurrent();
        return;
    case counting::EnterAction::WriteBarcodeIntoRow: {
        // The editor is dropped so the scanned characters are not written as the cell's value. The
        // scan then becomes the row's EAN13, and the cursor waits in REAL_BALANCE for the count.
        abandonEdit();
        const int row = currentSheetRow();
        if (row >= 0)
            sheet_.updateRow(row, {{QStringLiteral("EAN13"), scan}});
        selectField(kRealBalance);
        buffer_.clear();
        refreshCurrent();
        return;
    }
    case counting::EnterAction::SaveTypedCell:
        // A refused save returns at once and leaves the cursor in the refused cell.
        if (isEditing()) {
            if (!saveEdit())
                return;
            if (field == kRealBalance && hooks_.focusFilter)
                hooks_.focusFilter();
            selectField(kTradeName);
            refreshCurrent();
        }
        return;
    case counting::EnterAction::LocateBarcode:
        // Leaving the cell first would write the code into it.
        abandonEdit();
        selectField(kTradeName);
        locateAndCount(scan);
        refreshCurrent();
        return;
    case counting::EnterAction::FoundGoodsForName:
        abandonEdit();
        if (hooks_.foundGoods)
            hooks_.foundGoods(scan, false);
        refreshCurrent();
        return;
    }
}

void CountingKeys::locateAndCount(const QString &barcode)
{
    // A code starting with '2' is decoded by stock::decodeInternalBarcode and matched as a number
    // against PRIHOD_DOC_TOVAR; any other code is matched against the trimmed EAN13 text.
    const bool internal = barcode.startsWith(QLatin1Char('2'));
    const QString field = internal ? QStringLiteral("PRIHOD_DOC_TOVAR") : QStringLiteral("EAN13");
    const QVariant wanted = internal ? QVariant(stock::decodeInternalBarcode(barcode)) : QVariant(barcode);
    int row = currentSheetRow();
    const auto matches = [&](int r) {
        const QVariant v = sheet_.value(r, field);
        return internal ? v.toInt() == wanted.toInt() : v.toString().trimmed() == barcode;
    };
    // The current row wins when it matches; otherwise the first matching row from the top is
    // taken. With row 5 current and not matching, and rows 2 and 7 matching, row 2 is chosen.
    if (row < 0 || row >= sheet_.rowCount() || !matches(row)) {
        row = -1;
        for (int r = 0; r < sheet_.rowCount() && row < 0; ++r)
            if (matches(r))
                row = r;
    }
    if (row >= 0) {
        makeCurrent(row);
        sheet_.refreshRow(row);
    }
    const InventoryOptions options = hooks_.options ? hooks_.options() : InventoryOptions{};
    // counting::countOfScan decides from whether a row was found and the three options: one more
    // counted on the found row, the scan dropped, or the found-goods hook called with the barcode
    // and true.
    switch (counting::countOfScan(row >= 0, options.addIfFind, options.zaprosQnt, options.findPrihod)) {
    case counting::ScanCount::AddOne:
        sheet_.addCounted(row, 1);
        buffer_.clear();
        return;
    case counting::ScanCount::Drop: buffer_.clear(); return;
    case counting::ScanCount::AskFoundGoods:
        if (hooks_.foundGoods)
            hooks_.foundGoods(barcode, true);
        return;
    }
}

void CountingKeys::replayHeld()
{
    // Moved out first, so keys held or replayed by a replayed Enter change held_, not the list
    // this loop walks.
    std::vector<HeldKey> held = std::move(held_);
    held_.clear();
    for (HeldKey &key : held) {
        // Where the keyboard would send it now: the cell editor that may have opened meanwhile.
        QWidget *target = QApplication::focusWidget();
        if (!target || !inGrid(target))
            target = grid_->view();
        QKeyEvent press(QEvent::KeyPress, key.event->key(), key.event->modifiers(), key.event->text());
        // The key keeps the time it came, so a held scan stays a scan and held typing typed.
        replayedAt_ = key.at;
        QCoreApplication::sendEvent(target, &press);
        replayedAt_.reset();
    }
}
