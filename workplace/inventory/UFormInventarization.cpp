/*
 * Runs the stock-count screen: the list of counts, the selected sheet in a grid behind a checking
 * proxy model, a totals label, and the commands to start, configure and finish a count. Tag holds
 * the id of the running count, or 0 when none runs; openScreen reads it from InventoryHeader, and
 * it decides which buttons show and whether the sheet is writable. Starting goes through
 * offerUnclosedCount, the start dialog and startStockCount. Finishing goes through
 * TfrmEndInventarization and closeStockCount. Both end by reloading the screen through openScreen.
 * Counting input from the filter bar, the CountingKeys and the found-goods procedure edits sheet
 * rows inside TrInv, which is committed with retaining at show, hide and after header changes.
 * Each optional step comes from a links_ callback that is used only when it is set.
 */
#include "workplace/inventory/UFormInventarization.h"
#include "workplace/shared/ReportingErrors.h"
#include "workplace/inventory/UFormEndInventarization.h"
#include "workplace/inventory/UFormStartInventarization.h"

#include "data/inventory/InventoryHeader.h"
#include "data/inventory/InventorySql.h"
#include "data/inventory/SheetReportDataset.h"
#include "data/inventory/StockCountClose.h"
#include "data/inventory/StockCountStart.h"
#include "data/inventory/counting/CountingRules.h"
#include "data/inventory/counting/SheetFilter.h"
#include "data/inventory/counting/SheetRows.h"
#include "data/text/TextUtils.h"
#include "data/webservice/BarcodeVariants.h"
#include "platform/grid/GridModel.h"
#include "workplace/inventory/counting/CheckedSheetModel.h"
#include "workplace/inventory/counting/CountingKeys.h"
#include "workplace/inventory/counting/FoundGoodsProcedure.h"
#include "workplace/inventory/counting/SheetFilterBar.h"
#include "workplace/portion/UFormSetFasovka.h"
#include "workplace/hotkeys/ScreenActions.h"
#include "data/reports/BackupDatabase.h"
#include "platform/sys/LongTaskGuard.h"
#include "platform/ui/MenuButton.h"
#include "platform/ui/NamedWidget.h"
#include "platform/ui/DialogRunner.h"
#include "data/ui/PrintMenu.h"
#include "data/ui/grid/GridLayouts.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridView.h"
#include "platform/report/Report.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/MessageService.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QPushButton>
#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

using desk::reportingErrors;

namespace {

// The caption is split over two lines, first above second, on a text-only tool button.
QToolButton *twoLineButton(QWidget *parent, const char *name, const QString &first, const QString &second)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(first + '\n' + second);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

}

TfrmInventarization::TfrmInventarization(fb::Attachment &db, QWidget *parent)
    : TWorkForm(parent), TrInv(db), db_(db), sheet_(db, TrInv), startDialog_(new TfrmStartInventarization(this)), checkedModel_(new CheckedSheetModel(this))
{
    setObjectName(QStringLiteral("frmInventarization"));
    setWindowTitle(QStringLiteral("Инвентаризация"));
    // The grid shows this wrapper, set at 327, instead of the sheet's own model.
    checkedModel_->setSourceModel(&sheet_.model());
    buildControls();
    buildGridColumns();
    buildCounting();
    // Every change to the sheet refreshes the totals label. Errors go to reportingErrors instead
    // of leaving the slot.
    connect(&sheet_, &InventorySheet::changed, this, [this] { reportingErrors([this] { SQLGetSumm(); }); });
}

TfrmInventarization::~TfrmInventarization() = default;

void TfrmInventarization::buildControls()
{
    auto *top = new QHBoxLayout;
    btnStartInv = twoLineButton(this, "btnStartInv", QStringLiteral("Начать"), QStringLiteral("инвентаризацию"));
    btnInvParams = twoLineButton(this, "btnInvParams", QStringLiteral("Параметры"), QStringLiteral("инвентаризации"));
    btnEndInv = twoLineButton(this, "btnEndInv", QStringLiteral("Закончить"), QStringLiteral("инвентаризацию"));
    auto *lblSelect = new QLabel(QStringLiteral("Выберите инвентаризацию"), this);
    InvSelect = new QComboBox(this);
    InvSelect->setObjectName(QStringLiteral("InvSelect"));
    InvSelect->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    lblSumInv = new QLabel(QStringLiteral("0 000 000.00"), this);
    lblSumInv->setObjectName(QStringLiteral("lblSumInv"));
    mnuPrint = new QMenu(this);
    mnuPrint->setObjectName(QStringLiteral("mnuPrint"));
    btnPrint = ui::named<ui::MenuButton>("btnPrint", this);
    btnPrint->setText(QStringLiteral("Печать"));
    btnPrint->setMenu(mnuPrint);
    top->addWidget(btnStartInv);
    top->addWidget(btnInvParams);
    top->addWidget(btnEndInv);
    top->addWidget(lblSelect);
    top->addWidget(InvSelect);
    top->addStretch(1);
    top->addWidget(lblSumInv);
    top->addWidget(btnPrint);

    filterBar = new QHBoxLayout;
    mnuConfig = new QMenu(this);
    mnuConfig->setObjectName(QStringLiteral("mnuConfig"));
    frxReport1 = new report::Report(this);
    frxReport1->setObjectName(QStringLiteral("frxReport1"));
    frxReport1->setDataset(windowTitle(), std::make_shared<SheetReportDataset>(sheet_));
    DBGridEh1 = new grid::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(checkedModel_);
    filter = new SheetFilterBar(this);
    filterBar->addWidget(filter, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addLayout(filterBar);
    layout->addWidget(DBGridEh1, 1);

    // All three buttons start hidden; showButtons decides which appear once the count state is
    // known.
    btnStartInv->setVisible(false);
    btnInvParams->setVisible(false);
    btnEndInv->setVisible(false);
    // QComboBox::activated fires only on a user's choice, so the index set in openScreen does not
    // trigger it; openScreen calls InvSelectCloseUp itself.
    connect(InvSelect, qOverload<int>(&QComboBox::activated), this, [this](int) { reportingErrors([this] { InvSelectCloseUp(); }); });
    connect(btnStartInv, &QToolButton::clicked, this, [this] { reportingErrors([this] { btnStartInvClick(); }); });
    connect(btnInvParams, &QToolButton::clicked, this, [this] { reportingErrors([this] { btnInvParamsClick(); }); });
    connect(btnEndInv, &QToolButton::clicked, this, [this] { reportingErrors([this] { btnEndInvClick(); }); });
    // The start dialog's catalogue button is served here, through links_.loadCatalogue.
    connect(startDialog_->btnUpdateEtalonNames, &QPushButton::clicked, this, [this] { reportingErrors([this] { btnUpdateEtalonNamesClick(); }); });
}

void TfrmInventarization::buildGridColumns()
{
    grid::Column counted = grid::column("REAL_BALANCE", "Баланс|по складу", 85).editable();
    // REAL_BALANCE holds the counted quantity, and its footer shows the column sum.
    counted.footer.kind = grid::FooterKind::Sum;
    DBGridEh1->setColumns({grid::column("TRADE_NAME", "Торговое наименование", 250), grid::column("FABR_NAME", "Производитель", 150),
                           grid::column("CUR_BALANCE", "Баланс|по программе", 100).editable(), counted,
                           grid::column("PRICE_DISTRIB", "Цена|приходная", 80).editable(), grid::column("PRICE_ROZN", "Цена|розничная", 70).editable(),
                           grid::column("EAN13", "Штрих-код внешний", 115).editable(), grid::column("SERIES_TOVAR", "Серия", 80).editable(),
                           grid::column("GDATE", "Срок годности", 80), grid::column("FASOVKA", "Фасовка", 60).editable()});
}

// ---- show and hide ----

void TfrmInventarization::FormShow()
{
    reportingErrors([this] { openScreen(); });
}

void TfrmInventarization::openScreen()
{
    if (gridLayoutsAvailable())
        grid::showLayout(this, DBGridEh1, mnuConfig);
    BuildPrintMenu(this, mnuPrint, QString());
    // TrInv must be running before the header is read.
    TrInv.ensureStarted();
    InventoryHeader header(db_, TrInv);
    // The id of the running count; 0 means none runs.
    Tag = header.currentCount();
    showButtons();
    loadCountList();
    // The first entry in the list is preselected. With an empty list the index is -1, so
    // InvSelectCloseUp would show id 0.
    InvSelect->setCurrentIndex(InvSelect->count() > 0 ? 0 : -1);
    // With no running count, the sheet is left closed and read-only, and the totals are refreshed
    // from it. A count is shown only after the user picks one from the list.
    if (Tag == 0) {
        sheet_.close();
        sheet_.setWritable(false);
        SQLGetSumm();
        return;
    }
    header.addInv(Tag);
    // Stored options replace options_ and the dialog's fields; without stored options the previous
    // options_ stay.
    if (const auto stored = header.getInvParams(Tag)) {
        options_ = *stored;
        startDialog_->setOptions(options_);
    }
    // The commit keeps the transaction open for the sheet that is shown next.
    TrInv.commitRetaining();
    InvSelectCloseUp();
}

void TfrmInventarization::FormHide()
{
    reportingErrors([this] {
        // A pending grid edit is saved before the commit, and its result is not checked here.
        saveEditedRow();
        if (TrInv.isActive())
            TrInv.commitRetaining();
        if (gridLayoutsAvailable())
            grid::hideLayout(this, DBGridEh1);
    });
}

// Without a canEdit link, every user may edit.
bool TfrmInventarization::userCanEdit() const { return !links_.canEdit || links_.canEdit(); }

void TfrmInventarization::showButtons()
{
    const bool edit = userCanEdit();
    // Start appears only when no count runs. Options and End appear only while one runs. A user
    // without the edit right sees none of them.
    btnStartInv->setVisible(edit && Tag == 0);
    btnInvParams->setVisible(edit && Tag != 0);
    btnEndInv->setVisible(edit && Tag != 0);
}

void TfrmInventarization::loadCountList()
{
    InvSelect->clear();
    TrInv.ensureStarted();
    fb::Statement list(db_, TrInv, inventorysql::countList());
    list.execute();
    while (list.next())
        InvSelect->addItem(list.value(1).toString().trimmed(), list.value(0).toInt());
    list.close();
}

void TfrmInventarization::InvSelectCloseUp()
{
    // The id of the chosen list entry, or 0 when nothing is selected.
    const int chosen = InvSelect->currentIndex() >= 0 ? InvSelect->currentData().toInt() : 0;
    sheet_.close();
    // The working sheet is writable only while a count runs, for a user with the edit right.
    sheet_.setWritable(Tag != 0 && userCanEdit());
    sheet_.show(chosen);
    // End stays enabled only while the entry with id 0 is shown; any other id disables it.
    btnEndInv->setEnabled(chosen == 0);
}

void TfrmInventarization::SQLGetSumm()
{
    const SheetTotals totals = sheet_.totals();
    lblSumInv->setText(totals.sumText());
    lblSumInv->setToolTip(totals.hintText());
}

// ---- start, options, end ----

namespace {

// Keeps painting and timers running but drops user input until ms milliseconds have passed. Each
// processEvents call lasts at most 100 ms, so 15000 means about 15 seconds.
void waitWithoutInput(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 100);
}

}

void TfrmInventarization::btnStartInvClick()
{
    if (!userCanEdit())
        return;
    // An interrupted closing is handled first. A true result means the click has already been
    // dealt with, so no new count starts.
    if (offerUnclosedCount())
        return;
    startDialog_->prepareForStart();
    if (ui::dialogs().run(*startDialog_) != QDialog::Accepted)
        return;
    LongTaskGuard guard;
    if (!guard.acquired())
        return;
    // The screen is disabled while the count starts. Reenable turns it back on at every exit from
    // this method, including an exception from startCount.
    setEnabled(false);
    struct Reenable
    {
        QWidget *w;
        ~Reenable() { w->setEnabled(true); }
    } reenable{this};
    startCount();
}

bool TfrmInventarization::offerUnclosedCount()
{
    TrInv.ensureStarted();
    InventoryHeader header(db_, TrInv);
    const auto unclosed = header.unclosedCount();
    if (!unclosed)
        return false;
    const QString question = QStringLiteral("Завершение инвентаризации от %1 было прервано, ведомость не изменена. Продолжить эту инвентаризацию?")
                                 .arg(unclosed->started.toString(QStringLiteral("dd.MM.yyyy hh:mm")));
    // Yes is the default answer. Answering No still returns true, so this click starts nothing
    // new.
    if (ui::showMessage(QStringLiteral("Подтверждение"), question, ui::Icon::Question, ui::buttons::YesNo, ui::Button::Yes) != ui::Button::Yes)
        return true;
    // resumeCount fails when another workstation has changed the count. The commit happens either
    // way.
    const bool resumed = header.resumeCount(unclosed->countId);
    TrInv.commitRetaining();
    if (!resumed) {
        refreshAfterChange(QStringLiteral("Инвентаризация уже начата или завершена на другом рабочем месте. Список обновлён."));
        return true;
    }
    // Reloads the screen so that the resumed count is shown.
    openScreen();
    return true;
}

void TfrmInventarization::startCount()
{
    // The chosen options reach options_ only after a successful start (526).
    const InventoryOptions chosen = startDialog_->options();
    StockCountStartSteps steps;
    const QString file = startDialog_->fileName();
    if (links_.loadSpreadsheet)
        steps.loadSpreadsheet = [this, file] { return links_.loadSpreadsheet(file); };
    // Without a link, each retry waits 15 seconds with user input blocked.
    steps.waitBetweenTries = links_.waitBetweenTries ? links_.waitBetweenTries : [] { waitWithoutInput(15000); };
    steps.loadCatalogue = links_.loadCatalogue;
    if (links_.backup)
        steps.backup = [this](int id) { links_.backup(backup::prefixBeforeStockCount(id)); };
    StockCountStartProgress progress;
    progress.attach(steps);
    int started = 0;
    sheet_.close();
    // On success, started receives the id of the new count.
    const StockCountStartResult result = startStockCount(db_, TrInv, Tag, chosen, startDialog_->updateCatalogue(), steps, &started);
    switch (result) {
    case StockCountStartResult::Started: break;
    case StockCountStartResult::SpreadsheetGaveUp:
        ui::showMessage(QStringLiteral("Ошибка"), QStringLiteral("Количество попыток загрузки данных превышено. Обратитесь в службу поддержки."),
                        ui::Icon::Warning);
        return;
    case StockCountStartResult::CountChanged:
        refreshAfterChange(QStringLiteral("Инвентаризация уже начата или завершена на другом рабочем месте. Список обновлён."));
        return;
    case StockCountStartResult::SheetNotEmpty:
        refreshAfterChange(QStringLiteral("Инвентаризационная ведомость не пуста: новая инвентаризация не начата."));
        return;
    }
    // After a successful start, the new id becomes Tag, the list is reloaded, and its first entry
    // is shown.
    Tag = started;
    options_ = chosen;
    showButtons();
    loadCountList();
    InvSelect->setCurrentIndex(0);
    InvSelectCloseUp();
}

void TfrmInventarization::refreshAfterChange(const QString &message)
{
    ui::showMessage(QStringLiteral("Инвентаризация"), message, ui::Icon::Warning);
    // After the warning, the screen is rebuilt from what the database now holds.
    openScreen();
}

void TfrmInventarization::btnInvParamsClick()
{
    if (!userCanEdit() || Tag == 0)
        return;
    startDialog_->prepareForParams();
    InventoryHeader header(db_, TrInv);
    if (ui::dialogs().run(*startDialog_) == QDialog::Accepted) {
        options_ = startDialog_->options();
        header.fillInvParams(Tag, options_);
        TrInv.commitRetaining();
    } else if (const auto stored = header.getInvParams(Tag)) {
        options_ = *stored;
        startDialog_->setOptions(options_);
    }
    selectTradeNameColumn();
}

void TfrmInventarization::selectTradeNameColumn()
{
    DBGridEh1->setFocus();
    // The search runs from the last column down. The current row is kept, or row 0 is used when
    // there is no current cell.
    for (int c = DBGridEh1->columnCount() - 1; c >= 0; --c) {
        if (DBGridEh1->column(c).fieldName == QLatin1String("TRADE_NAME")) {
            const QModelIndex current = DBGridEh1->view()->currentIndex();
            DBGridEh1->view()->setCurrentIndex(DBGridEh1->view()->model()->index(current.isValid() ? current.row() : 0, c));
            break;
        }
    }
}

void TfrmInventarization::btnUpdateEtalonNamesClick()
{
    if (links_.loadCatalogue)
        links_.loadCatalogue();
}

void TfrmInventarization::btnEndInvClick()
{
    // An archived sheet is never closed from here.
    if (!userCanEdit() || Tag == 0 || sheet_.isArchive())
        return;
    TfrmEndInventarization dialog(db_, this);
    // FormShow fills the list of bases before the dialog runs.
    dialog.FormShow();
    if (ui::dialogs().run(dialog) != QDialog::Accepted)
        return;
    // When no basis is chosen, a second confirmation is needed, with No as the default answer.
    if (dialog.Tag == 0
        && ui::showMessage(QStringLiteral("Подтверждение"),
                           QStringLiteral("Основание списания не выбрано: недостача не будет списана. Завершить инвентаризацию?"), ui::Icon::Question,
                           ui::buttons::YesNo, ui::Button::No)
               != ui::Button::Yes)
        return;
    // The guard is held in an optional so that it can be released at 608, before the recount.
    std::optional<LongTaskGuard> guard;
    guard.emplace();
    if (!guard->acquired())
        return;
    // The row being edited goes into the sheet before the sheet is archived.
    if (!saveEditedRow())
        return;
    const int basis = dialog.Tag;
    std::function<void()> backup;
    if (links_.backup)
        backup = [this] { links_.backup(backup::prefixAfterStockCount(QDateTime::currentDateTime())); };
    sheet_.close();
    // The user id is 0 when no userId link is set.
    const StockCountCloseResult result = closeStockCount(db_, TrInv, Tag, basis, links_.userId ? links_.userId() : 0, backup);
    if (result == StockCountCloseResult::CountChanged) {
        refreshAfterChange(QStringLiteral("Инвентаризация уже завершена на другом рабочем месте. Список обновлён."));
        return;
    }
    // Only a Closed result closes the period. A Failed result still reaches the recount and the
    // reload, and its error message is shown last.
    if (result == StockCountCloseResult::Closed && links_.closePeriodToYesterday)
        links_.closePeriodToYesterday();
    // The recount takes the guard itself.
    guard.reset();
    if (links_.recount)
        links_.recount();
    openScreen();
    if (result == StockCountCloseResult::Failed)
        ui::showMessage(QStringLiteral("Ошибка"), QStringLiteral("Не удалось завершить инвентаризацию: она продолжается, ведомость не изменена."),
                        ui::Icon::Error);
}

// ---- counting ----

void TfrmInventarization::buildCounting()
{
    // The filter's conditions are added to the sheet's query once, when the screen is built.
    counting::SheetFilter::addConditions(sheet_.select());
    CountingHooks hooks;
    // The hooks read options_ when they are called, so later option changes apply to them.
    hooks.options = [this] { return options_; };
    hooks.foundGoods = [this](const QString &text, bool barcode) { runFoundGoods(text, barcode); };
    hooks.focusFilter = [this] { filter->focusFilter(); };
    keys_ = new CountingKeys(DBGridEh1, sheet_, std::move(hooks), this);
    // Any change to the scan field clears the typed scan buffer.
    connect(checkedModel_, &CheckedSheetModel::scanFieldChanged, this, [this] { keys_->clearScanBuffer(); });
    connect(checkedModel_, &CheckedSheetModel::editRefused, keys_, &CountingKeys::keepRefusedEdit);
    connect(filter, &SheetFilterBar::filterRequested, this, [this] { reportingErrors([this] { Timer1Timer(); }); });
    connect(filter, &SheetFilterBar::filterEntered, this, [this] { reportingErrors([this] { edtFilterEntered(); }); });
    connect(filter->btnUpdateList, &QToolButton::clicked, this, [this] { reportingErrors([this] { btnUpdateListClick(); }); });
    connect(filter->sSpeedButton1, &QToolButton::clicked, this, [this] { reportingErrors([this] { sSpeedButton1Click(); }); });
    connect(filter->sSpeedButton3, &QToolButton::clicked, this, [this] { reportingErrors([this] { sSpeedButton3Click(); }); });
    Action1 = new QAction(QStringLiteral("Ввести фасованное количество"), this);
    Action1->setObjectName(QStringLiteral("Action1"));
    connect(Action1, &QAction::triggered, this, [this] { reportingErrors([this] { Action1Execute(); }); });
}

const QString &TfrmInventarization::scanBuffer() const { return keys_->scanBuffer(); }

// Before keys_ exists, there is nothing to save, so the result counts as saved.
bool TfrmInventarization::saveEditedRow() { return !keys_ || keys_->saveEdit(); }

qint64 TfrmInventarization::currentRowId() const
{
    const int row = DBGridEh1->currentSourceRow();
    // Returns 0 when the sheet is closed or there is no valid current row.
    if (!sheet_.isOpen() || row < 0 || row >= sheet_.rowCount())
        return 0;
    return sheet_.value(row, QStringLiteral("ID")).toLongLong();
}

void TfrmInventarization::selectCell(int sheetRow, const QString &field)
{
    // A negative column lookup falls back to column 0.
    const int column = std::max(0, DBGridEh1->columnOfField(field));
    // The sheet row is mapped to its row in the grid.
    const int row = DBGridEh1->gridModel()->rowOfSourceRow(sheetRow);
    DBGridEh1->view()->setCurrentIndex(DBGridEh1->view()->model()->index(row, column));
}

void TfrmInventarization::reopenLocating(qint64 id)
{
    if (!sheet_.isOpen())
        return;
    const QModelIndex current = DBGridEh1->view()->currentIndex();
    // The current cell's field is kept for the restore, with TRADE_NAME used when there is no
    // current cell.
    const QString field = current.isValid() ? DBGridEh1->column(current.column()).fieldName : QStringLiteral("TRADE_NAME");
    // Grid painting stops during the reopen, and Resume turns it back on at every exit from this
    // method.
    DBGridEh1->setUpdatesEnabled(false);
    struct Resume
    {
        QWidget *w;
        ~Resume() { w->setUpdatesEnabled(true); }
    } resume{DBGridEh1};
    sheet_.close();
    // The same count is reopened, so the new filter takes effect.
    sheet_.show(sheet_.shownCount());
    // With id 0, or an id that is no longer in the sheet, no cell is selected.
    const int row = id != 0 ? sheet_.rowOfId(id) : -1;
    if (row >= 0)
        selectCell(row, field);
}

void TfrmInventarization::Timer1Timer()
{
    filter->Timer1.stop();
    const qint64 id = currentRowId();
    // The filter input is turned into conditions that rewrite the query. Each named parameter is
    // then set on the sheet, and the reopen keeps the row of id selected.
    const counting::SheetFilter conditions = counting::SheetFilter::build(filter->input());
    conditions.apply(sheet_.select());
    const QVariantMap params = conditions.params();
    for (auto it = params.begin(); it != params.end(); ++it)
        sheet_.setParam(it.key(), it.value());
    reopenLocating(id);
}

void TfrmInventarization::edtFilterEntered()
{
    const QString text = filter->edtFilter->text().trimmed();
    const bool barcode = IsBarcode(text);
    const int rows = sheet_.isOpen() ? sheet_.rowCount() : 0;
    // One row, a barcode, and the add-if-found option together add 1 to the counted quantity of
    // row 0. The text is selected so that the next scan replaces it. A read-only sheet changes
    // nothing.
    if (rows == 1 && barcode && options_.addIfFind) {
        if (sheet_.isReadOnly())
            return;
        sheet_.addCounted(0, 1);
        filter->edtFilter->selectAll();
        return;
    }
    // With no rows and add-if-found on, only the text is selected for the next input.
    if (rows == 0 && options_.addIfFind) {
        filter->edtFilter->selectAll();
        return;
    }
    DBGridEh1->view()->setFocus();
    const int current = std::max(0, DBGridEh1->currentSourceRow());
    const QString field = barcode && rows == 0 ? QStringLiteral("TRADE_NAME") : QStringLiteral("REAL_BALANCE");
    // The row is clamped to the last one: for example, current row 5 with 3 rows selects row 2. A
    // negative current row becomes 0.
    if (rows > 0)
        selectCell(std::min(current, rows - 1), field);
}

void TfrmInventarization::btnUpdateListClick()
{
    const qint64 id = currentRowId();
    const int row = DBGridEh1->currentSourceRow();
    // The current row is refreshed from the database only when it has an id; the whole sheet is
    // reopened either way.
    if (id != 0 && row >= 0)
        sheet_.refreshRow(row);
    reopenLocating(id);
    keys_->clearScanBuffer();
}

void TfrmInventarization::setAllCounted(bool toBook)
{
    if (Tag == 0 || !userCanEdit())
        return;
    // toBook true sets every counted quantity to the book balance; false sets it to zero.
    const QString question = toBook ? QStringLiteral("Программа установит остаток по складу равным остатку по базе данных. Вы согласны?")
                                    : QStringLiteral("Программа установит остаток по складу равным нулю. Вы согласны?");
    if (ui::showMessage(QStringLiteral("Подтверждение"), question, ui::Icon::Question, ui::buttons::YesNo, ui::Button::No) != ui::Button::Yes)
        return;
    // Yes is the default here. Only an answer of No goes on; any other answer keeps the counts and
    // returns.
    if (ui::showMessage(QStringLiteral("Подтверждение"), QStringLiteral("Возможно набранный остаток требуется оставить?"), ui::Icon::Question,
                        ui::buttons::YesNo, ui::Button::Yes)
        != ui::Button::No)
        return;
    if (!saveEditedRow())
        return;
    try {
        // A database error rolls back the change without a message, and the refresh still runs.
        counting::SheetRows(db_, TrInv).setAllRealBalance(toBook);
    } catch (const fb::Error &) {
        // The refresh below shows what the database holds.
        TrInv.rollbackRetaining();
    }
    btnUpdateListClick();
}

void TfrmInventarization::sSpeedButton1Click() { setAllCounted(false); }

void TfrmInventarization::sSpeedButton3Click() { setAllCounted(true); }

void TfrmInventarization::bindHotKeys(const hotkeys::ScreenActions &actions)
{
    // The hot key triggers Action1 only while this screen is active.
    actions.whileActive(QStringLiteral("Расфасовать товар"), [this] { Action1->trigger(); });
}

void TfrmInventarization::Action1Execute()
{
    const int row = DBGridEh1->currentSourceRow();
    if (sheet_.isReadOnly() || !sheet_.isOpen() || row < 0 || row >= sheet_.rowCount())
        return;
    const int fasovka = sheet_.value(row, QStringLiteral("FASOVKA")).toInt();
    // A FASOVKA of 1 or less means there is nothing to split. A pending edit must be saved before
    // the dialog opens.
    if (fasovka <= 1 || !saveEditedRow())
        return;
    const counting::PortionFigures figures = counting::portionOf(sheet_.value(row, QStringLiteral("REAL_BALANCE")).toDouble(), fasovka);
    // The dialog starts from the total units of the counted quantity. Its answer is converted back
    // with quantityOfPortion.
    const auto split = askPortion(this, sheet_.value(row, QStringLiteral("TRADE_NAME")).toString(), sheet_.value(row, QStringLiteral("FABR_NAME")).toString(),
                                  figures.totalUnits, fasovka);
    if (!split)
        return;
    try {
        sheet_.updateRow(row, {{QStringLiteral("REAL_BALANCE"), counting::quantityOfPortion(split->wholePacks, split->restUnits, fasovka)}});
    } catch (const fb::Error &) {
        // A refused save leaves the row as the database holds it.
    }
    // The row is refreshed whether or not the update succeeded.
    sheet_.refreshRow(row);
    filter->focusFilter();
}

void TfrmInventarization::runFoundGoods(const QString &text, bool barcode)
{
    if (sheet_.isReadOnly() || !sheet_.isOpen())
        return;
    FoundGoodsProcedure procedure(db_, TrInv, ui::dialogs(), this, loadVariants_);
    FoundGoodsProcedure::Options options;
    options.addIfFind = options_.addIfFind;
    options.findPrihod = options_.findPrihod;
    qint64 id = 0;
    const counting::FoundOutcome outcome = barcode ? procedure.runForBarcode(text, options, &id) : procedure.runForText(text, options, &id);
    // The sheet is reopened at the found row only when a row was updated or added.
    if (outcome == counting::FoundOutcome::Updated || outcome == counting::FoundOutcome::Added)
        reopenLocating(id);
}
