/*
 * The stock balances screen. It keeps a snapshot of stock rows in rows_, read by SQLAssortiment,
 * and shows them in a grid filtered by a search edit. Each change to the edit restarts a
 * half-second timer that runs the search again. A pick hands the current row to the document the
 * direction combo selects, or puts it in the print queue. The pick direction, the recount and the
 * stock lookup come from the main window's links or from the screen's own services, and rebinding
 * first drops the previous connections. Database events, recounts and searches reload the list,
 * each returning to the remembered row ID with grid painting suspended, and a five-minute timer
 * refreshes the stock value label.
 */
#include "workplace/stock/UFormAssortiment.h"
#include "workplace/shared/ReportingErrors.h"
#include "workplace/shared/IReceiptSink.h"
#include "workplace/stock/StockRequests.h"
#include "workplace/stock/UFormFindTovar.h"
#include "workplace/hotkeys/ScreenActions.h"
#include "platform/sys/LongTaskGuard.h"
#include "data/ui/grid/GridLayouts.h"
#include "data/net/TransferGuard.h"
#include "data/ui/PrintMenu.h"
#include "data/stock/RecountJob.h"
#include "data/stock/StockLookup.h"
#include "data/stock/StockRowsDataset.h"
#include "data/stock/StockListSql.h"
#include "data/stock/StockRules.h"
#include "data/text/TextUtils.h"
#include "platform/db/Error.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "platform/report/Report.h"
#include "platform/ui/MenuButton.h"
#include "platform/ui/NamedWidget.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/MessageService.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using desk::reportingErrors;

namespace {

// Both names are registered with AssortimentEvents; only this one leads
// AssortimentEventsEventAlert to start a changed-rows refresh.
const QString kUpdateAssortiment = QStringLiteral("UPDATE_ASSORTIMENT");
const QString kUpdateAllAssortiment = QStringLiteral("UPDATE_ALL_ASSORTIMENT");
// Used by isExpiryNear when the links give no expiryPeriodIndex callback.
constexpr int kDefaultExpiryPeriodIndex = 5; // "6 месяцев"

// A recount, an import or a transfer is running: timers wait for their next turn.
bool longTaskRunning() { return LongTaskGuard::isRunning() || net::transferInProgress(); }

// Grid updates suspended for the lifetime of the object.
class UpdatesSuspended
{
public:
    // The previous state is kept, so a guard made while updates are already off leaves them off
    // when it ends, and only the outermost guard turns painting back on.
    explicit UpdatesSuspended(QWidget *widget) : widget_(widget), was_(widget->updatesEnabled()) { widget_->setUpdatesEnabled(false); }
    ~UpdatesSuspended() { widget_->setUpdatesEnabled(was_); }

private:
    QWidget *widget_;
    bool was_;
};

} // namespace

// All statements run on TrAssortiment, so one commitRetaining lets each of them see data committed
// elsewhere since the last one.
TfrmAssortiment::TfrmAssortiment(fb::Attachment &db, QWidget *parent)
    : TWorkForm(parent), AssortimentEvents(db, {kUpdateAllAssortiment, kUpdateAssortiment}), TrAssortiment(db), SQLAssortiment(db, TrAssortiment),
      SQLRefreshRow(db, TrAssortiment, stocklistsql::selectRow()),
      SQLUpdateAssortiment(db, TrAssortiment, stocklistsql::changedRows(), fb::Statement::Parameters::None),
      SQLSumOstatka(db, TrAssortiment, stocklistsql::sumOstatka()), SQLAddToPrint(db, TrAssortiment, stocklistsql::addToPrint()),
      SQLChangeFasovka(db, TrAssortiment, stocklistsql::changeFasovka()), db_(db)
{
    setObjectName(QStringLiteral("frmAssortiment"));
    setWindowTitle(QStringLiteral("Текущие остатки"));
    // The lambda reads links_ on each call, so an expiry period supplied later by setLinks takes
    // effect on the next paint.
    rows_.setExpiryTest([this](const QVariant &gdate) { return isExpiryNear(gdate); });
    buildControls();
    buildGridColumns();
    // Needs cmbDirect, so it follows buildControls; the screen works with its own services until
    // setLinks brings the main window's.
    bindServices(ownServices_);
    // The combo index is cast straight to PickDirection, which relies on the item order matching
    // the Direction enum in the header.
    connect(cmbDirect, &QComboBox::currentIndexChanged, this, [this](int index) { setDirection(desk::PickDirection(index)); });
    // The event count argument is ignored: one alert or several lead to the same single refresh.
    connect(&AssortimentEvents, &fb::EventListener::eventReceived, this, [this](const QString &name, int) { AssortimentEventsEventAlert(name); });
    // A zero timer runs after the events already queued, the paint of the line that
    // caused the change among them; events until then restart it and are answered once.
    changedRowsTimer_ = new QTimer(this);
    changedRowsTimer_->setObjectName(QStringLiteral("changedRowsTimer"));
    changedRowsTimer_->setSingleShot(true);
    changedRowsTimer_->setInterval(0);
    connect(changedRowsTimer_, &QTimer::timeout, this, [this] { ui::guarded([this] { refreshChangedRows(); }); });
}

TfrmAssortiment::~TfrmAssortiment()
{
    // The combo's changes go nowhere once the services may be gone.
    cmbDirect->disconnect(this);
}

void TfrmAssortiment::setLinks(AssortimentLinks links)
{
    // Without a services pointer in the links, the screen keeps using ownServices_.
    links_ = std::move(links);
    bindServices(links_.services ? *links_.services : ownServices_);
}

void TfrmAssortiment::bindServices(desk::DeskServices &services)
{
    // Each of the three bindings is disconnected before rebinding, so a replaced service no longer
    // reaches this screen; the QPointer members read as null once a service is destroyed.
    if (pickDirection_)
        disconnect(pickDirection_, nullptr, this, nullptr);
    pickDirection_ = &services.pickDirection;
    const auto showDirection = [this] { cmbDirect->setCurrentIndex(int(direction())); };
    connect(pickDirection_, &desk::PickDirectionValue::changed, this, showDirection);
    // Called once here so the combo shows the bound direction at once, not only after its next
    // change.
    showDirection();
    if (recount_)
        disconnect(recount_, nullptr, this, nullptr);
    // Cleared so that, when the services carry no recount, recountJob() falls back to the screen's
    // own.
    recount_ = nullptr;
    if (services.recount)
        bindRecount(*services.recount);
    if (lookup_)
        disconnect(lookup_, nullptr, this, nullptr);
    lookup_ = services.stockLookup;
    if (!services.stockLookup)
        return;
    // The goods picker's search shows on this screen too, as if typed into its edit.
    // Hidden, it reads nothing: its next show opens the list afresh.
    connect(services.stockLookup, &stock::StockLookup::searched, this, [this](const QString &text) {
        reportingErrors([&] {
            // The blocker stops textChanged from starting TimerFind, so a hidden screen runs no
            // query.
            if (isHidden()) {
                const QSignalBlocker quiet(edtFindByName);
                edtFindByName->setText(text);
                return;
            }
            edtFindByName->setText(text);
            // Searches at once rather than after the 500 ms delay; runSearch stops the timer that
            // setText's textChanged just started.
            TimerFindTimer();
        });
    });
    // A pick's search ends as the search edit's Enter did.
    connect(services.stockLookup, &stock::StockLookup::pickSearched, this, [this] {
        if (isVisible())
            DBGridEh1->view()->setFocus();
    });
}

stock::RecountJob &TfrmAssortiment::recountJob()
{
    if (recount_)
        return *recount_;
    // Made at the first recount without a services recount; its rebuild step calls the main
    // window's fillAssortiment when one is linked.
    if (!ownRecount_) {
        ownRecount_ = std::make_unique<stock::RecountJob>(db_, [this] {
            if (links_.fillAssortiment)
                links_.fillAssortiment();
        });
        // Each progress step sets the bar's range and position, then repaints the main window so
        // the bar is drawn while the job runs.
        ownRecount_->setProgress([this](int position, int count) {
            if (links_.progressBar) {
                links_.progressBar->setMaximum(count);
                links_.progressBar->setValue(position);
            }
            if (links_.mainWindow)
                links_.mainWindow->repaint();
        });
    }
    bindRecount(*ownRecount_);
    return *ownRecount_;
}

void TfrmAssortiment::bindRecount(stock::RecountJob &job)
{
    recount_ = &job;
    connect(&job, &stock::RecountJob::rebuilding, this, [this] { recountRebuilding(); });
    connect(&job, &stock::RecountJob::rebuilt, this, [this] { recountRebuilt(); });
}

void TfrmAssortiment::bindHotKeys(const hotkeys::ScreenActions &actions)
{
    // The hotkey goes through Action1, so it runs the same checks as the fasovka column button.
    actions.whileActive(QStringLiteral("Расфасовать товар"), [this] { Action1->trigger(); });
}

// With no bound services the direction is None, and directionSink then picks no document.
desk::PickDirection TfrmAssortiment::direction() const { return pickDirection_ ? pickDirection_->get() : desk::PickDirection::None; }

void TfrmAssortiment::setDirection(desk::PickDirection direction)
{
    if (pickDirection_)
        pickDirection_->set(direction);
}

void TfrmAssortiment::buildControls()
{
    auto *top = new QHBoxLayout;
    auto *lblDirect = new QLabel(QStringLiteral("Направление записи  "), this);
    cmbDirect = new QComboBox(this);
    cmbDirect->setObjectName(QStringLiteral("cmbDirect"));
    cmbDirect->addItems({QStringLiteral("Чек"), QStringLiteral("Расходная накладная"), QStringLiteral("Инвентаризация"), QStringLiteral("Дефектура"),
                         QStringLiteral("Список к печати")});
    // No item is selected until bindServices shows the service's direction.
    cmbDirect->setCurrentIndex(-1);
    auto *lblFind = new QLabel(QStringLiteral("Искать:  "), this);
    edtFindByName = new QLineEdit(this);
    edtFindByName->setObjectName(QStringLiteral("edtFindByName"));
    // Routes the edit's key presses through eventFilter to edtFindByNameKeyPress.
    edtFindByName->installEventFilter(this);
    btnRecalcAssortiment = new QToolButton(this);
    btnRecalcAssortiment->setObjectName(QStringLiteral("btnRecalcAssortiment"));
    btnRecalcAssortiment->setText(QStringLiteral("Пересчитать остатки"));
    lblSumOstat = new QLabel(QStringLiteral("Сумма остатков"), this);
    lblSumOstat->setObjectName(QStringLiteral("lblSumOstat"));
    mnuPrint = new QMenu(this);
    mnuPrint->setObjectName(QStringLiteral("mnuPrint"));
    btnPrint = ui::named<ui::MenuButton>("btnPrint", this);
    btnPrint->setText(QStringLiteral("Печать"));
    btnPrint->setMenu(mnuPrint);
    top->addWidget(lblDirect);
    top->addWidget(cmbDirect);
    top->addWidget(lblFind);
    top->addWidget(edtFindByName, 1);
    top->addWidget(btnRecalcAssortiment);
    top->addWidget(lblSumOstat);
    top->addWidget(btnPrint);

    mnuConfig = new QMenu(this);
    mnuConfig->setObjectName(QStringLiteral("mnuConfig"));
    frxReport1 = new report::Report(this);
    frxReport1->setObjectName(QStringLiteral("frxReport1"));
    // The dataset takes the window title as its name, so the title must already be set; the
    // constructor sets it before calling buildControls.
    frxReport1->setDataset(windowTitle(), std::make_shared<StockRowsDataset>(rows_));
    DBGridEh1 = new grid::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(&rows_);
    // The grid's key presses go through eventFilter to DBGridEh1KeyPress.
    DBGridEh1->view()->installEventFilter(this);
    connect(DBGridEh1->view(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &) { reportingErrors([this] { DBGridEh1DblClick(true); }); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(DBGridEh1, 1);

    Action1 = new QAction(QStringLiteral("Расфасовать товар"), this);
    Action1->setObjectName(QStringLiteral("Action1"));
    Action2 = new QAction(QStringLiteral("Добавить в список для печати"), this);
    Action2->setObjectName(QStringLiteral("Action2"));
    connect(Action1, &QAction::triggered, this, [this] { reportingErrors([this] { Action1Execute(); }); });
    connect(Action2, &QAction::triggered, this, [this] { reportingErrors([this] { Action2Execute(); }); });

    TimerFind = new QTimer(this);
    TimerFind->setObjectName(QStringLiteral("TimerFind"));
    // The timer is not single-shot; TimerFindTimer stops it through runSearch. If a long task
    // skips a timeout, the timer fires again 500 ms later.
    TimerFind->setInterval(500);
    TimerSum = new QTimer(this);
    TimerSum->setObjectName(QStringLiteral("TimerSum"));
    // 300000 ms is five minutes; TimerSumTimer stops the timer and starts it again around each
    // query.
    TimerSum->setInterval(300000);
    // While a long task runs the timers wait for their next turn.
    connect(TimerFind, &QTimer::timeout, this, [this] {
        if (longTaskRunning())
            return;
        reportingErrors([this] { TimerFindTimer(); });
    });
    connect(TimerSum, &QTimer::timeout, this, [this] {
        if (longTaskRunning())
            return;
        reportingErrors([this] { TimerSumTimer(); });
    });
    // Each keystroke restarts the timer, so typing "аспир" quickly runs one search 500 ms after
    // the last letter instead of five.
    connect(edtFindByName, &QLineEdit::textChanged, TimerFind, qOverload<>(&QTimer::start));
    connect(btnRecalcAssortiment, &QToolButton::clicked, this, [this] { reportingErrors([this] { btnRecalcAssortimentClick(); }); });
}

void TfrmAssortiment::buildGridColumns()
{
    grid::Column name = grid::column("TRADE_NAME", "Наименование", 250);
    // The action appears as a button in the name column, so it acts on that row through
    // currentRow.
    name.buttons.append({Action2->objectName(), Action2});
    grid::Column gnvls = grid::column("IS_GNVLS", "ЖНВЛС", 20);
    gnvls.checkBoxes = true;
    gnvls.verticalTitle = true;
    grid::Column fasovka = grid::column("FASOVKA", "Фасовка");
    fasovka.buttons.append({Action1->objectName(), Action1});
    DBGridEh1->setColumns({name, grid::column("FABR_NAME", "Производитель", 150), grid::column("PRICE_ROZN", "Цена"), grid::column("QNT_BALANCE", "Остаток"),
                           grid::column("QNT_RESERVED", "Резерв"), grid::column("EAN13", "Штрих-код", 100), grid::column("GDATE", "Срок годности", 80),
                           grid::column("MNN_NAME", "МНН", 150), grid::column("SERIES", "Серия"), gnvls, grid::column("DISTRIB_DATA_DOC", "Дата прихода", 80),
                           grid::column("DISTRIB_NAME", "Поставщик", 120), fasovka, grid::column("ID", "ID")});
}

// ---- show and hide ----

void TfrmAssortiment::FormShow()
{
    // Errors raised by openScreen go to the error box instead of leaving the handler.
    reportingErrors([this] { openScreen(); });
}

void TfrmAssortiment::openScreen()
{
    if (gridLayoutsAvailable())
        grid::showLayout(this, DBGridEh1, mnuConfig);
    // The print menu is rebuilt on each show.
    BuildPrintMenu(this, mnuPrint, QString());
    // Every show opens the list afresh and starts with an empty search. Prepared
    // hidden at the login, the screen reads nothing: its tab's show opens the list,
    // and a search reads what it finds.
    if (isHidden()) {
        // While hidden the list is emptied and the edit cleared without signals, so no query runs
        // until a visible show or a search.
        rows_.clear();
        const QSignalBlocker quiet(edtFindByName);
        edtFindByName->clear();
        return;
    }
    // The filter runs with the old text first; clearing the edit afterwards emits textChanged, so
    // TimerFind reads the list again with an empty search half a second later.
    ApplyAssortimentFilter();
    TimerSumTimer();
    edtFindByName->clear();
}

void TfrmAssortiment::FormHide()
{
    // A hidden screen asks nothing of the database (after a logout there is none).
    TimerFind->stop();
    // All three timers are stopped because each of them queries TrAssortiment.
    TimerSum->stop();
    changedRowsTimer_->stop();
    if (gridLayoutsAvailable())
        reportingErrors([this] { grid::hideLayout(this, DBGridEh1); });
}

// ---- search ----

void TfrmAssortiment::TimerFindTimer() { runSearch(edtFindByName->text()); }

void TfrmAssortiment::runSearch(const QString &text)
{
    // Stopping the timer keeps a pending timeout from running the same search a second time.
    TimerFind->stop();
    applyFilter(text);
}

void TfrmAssortiment::searchEnter(const QString &text)
{
    runSearch(text);
    if (isVisible())
        DBGridEh1->view()->setFocus();
}

void TfrmAssortiment::ApplyAssortimentFilter() { applyFilter(edtFindByName->text()); }

void TfrmAssortiment::applyFilter(const QString &text)
{
    // The current row's ID is taken before the reload, so the cursor can return to the same stock
    // line afterwards.
    const int bookmark = currentId();
    UpdatesSuspended suspended(DBGridEh1);
    TrAssortiment.ensureStarted();
    // commitRetaining is preceded by ensureStarted, because it needs an active transaction; it
    // lets the query see rows committed by others.
    TrAssortiment.commitRetaining();
    // The returned StockSearch is kept, so reopenList can run the same query again and pick can
    // tell whether the search was by EAN13.
    search_ = stock::findRows(SQLAssortiment, text, rows_);
    restoreCurrent(bookmark);
}

void TfrmAssortiment::reopenList()
{
    // Runs the last search again from search_, without parsing the edit text.
    stocklistsql::open(SQLAssortiment, search_);
    rows_.load(SQLAssortiment);
    // The statement is closed once rows_ has loaded its rows.
    SQLAssortiment.close();
}

void TfrmAssortiment::refreshListRow(int id)
{
    const int row = rows_.rowOfId(id);
    // A changed stock line that is outside the current search result is not added to the list.
    if (row < 0)
        return;
    SQLRefreshRow.setParam(QStringLiteral("ID"), id);
    SQLRefreshRow.execute();
    // If the row query returns nothing, the row already in the list stays as it was.
    if (SQLRefreshRow.next())
        rows_.replaceRow(row, SQLRefreshRow);
    SQLRefreshRow.close();
}

int TfrmAssortiment::currentRow() const
{
    if (rows_.rowCount() == 0)
        return -1;
    // With rows present but no grid current row (below zero), the first row is used.
    const int row = DBGridEh1->currentSourceRow();
    return row >= 0 ? row : 0;
}

int TfrmAssortiment::currentId() const
{
    const int row = currentRow();
    // Gives 0 for an empty list; restoreCurrent then falls back to the first row.
    return row < 0 ? 0 : rows_.value(row, QStringLiteral("ID")).toInt();
}

void TfrmAssortiment::restoreCurrent(int id)
{
    if (rows_.rowCount() == 0)
        return;
    const int row = rows_.rowOfId(id);
    // The source row is mapped through the grid model, because the grid's own order can differ
    // from rows_. An ID that is no longer present (rowOfId below zero) gives source row 0.
    const int gridRow = DBGridEh1->gridModel()->rowOfSourceRow(row < 0 ? 0 : row);
    DBGridEh1->setCurrentRow(gridRow < 0 ? 0 : gridRow);
}

bool TfrmAssortiment::isExpiryNear(const QVariant &gdate) const
{
    // The period index is read on each call, so a change in the settings form applies to the next
    // test.
    const int index = links_.expiryPeriodIndex ? links_.expiryPeriodIndex() : kDefaultExpiryPeriodIndex;
    return stock::isExpiryNear(ui::clock().now(), gdate.toDate(), index);
}

// ---- keys ----

bool TfrmAssortiment::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Keys with no text, such as arrows and function keys, pass through so the edit and the grid
    // handle navigation themselves.
    if (key->text().isEmpty())
        return false;
    if (watched == edtFindByName) {
        reportingErrors([&] { edtFindByNameKeyPress(key); });
        // Returning whether the handler accepted the event decides whether the watched widget also
        // receives the key.
        return key->isAccepted();
    }
    if (watched == DBGridEh1->view()) {
        reportingErrors([&] { DBGridEh1KeyPress(key); });
        return key->isAccepted();
    }
    return false;
}

bool TfrmAssortiment::isSearchKeyChar(QChar c)
{
    static const QString marks = QStringLiteral(" %*,-./;\\");
    const char16_t u = c.unicode();
    // Accepts the listed marks, ASCII digits, Latin letters, and the Cyrillic capitals and small
    // letters U+0410 to U+044F, which leave out Ё and ё.
    return marks.contains(c) || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= 0x0410 && u <= 0x044F);
}

void TfrmAssortiment::edtFindByNameKeyPress(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        searchEnter(edtFindByName->text());
        return;
    case Qt::Key_Escape:
        event->accept();
        edtFindByName->clear();
        // Clearing the edit starts TimerFind; TimerFindTimer then runs the empty search at once
        // and stops the timer.
        TimerFindTimer();
        return;
    default:
        // Other keys move focus to the grid and are handled as grid keys, so search characters
        // come back into the edit through insert. A key the grid handler leaves unhandled is still
        // accepted here and reaches neither widget.
        DBGridEh1->view()->setFocus();
        DBGridEh1KeyPress(event);
        event->accept();
    }
}

void TfrmAssortiment::DBGridEh1KeyPress(QKeyEvent *event)
{
    const QString text = event->text();
    switch (event->key()) {
    case Qt::Key_Backspace: {
        event->accept();
        QString t = edtFindByName->text();
        if (!t.isEmpty()) {
            // Editing the edit text restarts the search timer through textChanged, so the list
            // follows 500 ms later.
            t.chop(1);
            edtFindByName->setText(t);
            // end(false) moves the cursor to the end without selecting.
            edtFindByName->end(false);
        }
        return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        event->accept();
        // A barcode is searched at once rather than after the timer, so the Enter that follows a
        // scan picks the scanned line.
        if (IsBarcode(edtFindByName->text()))
            TimerFindTimer();
        const int row = currentRow();
        if (row >= 0) {
            const double balance = rows_.value(row, QStringLiteral("QNT_BALANCE")).toDouble();
            if (direction() == desk::PickDirection::PrintList) {
                addToPrintQueue(rows_.value(row, QStringLiteral("ID")).toInt());
            } else if (IStockLineSink *sink = directionSink()) {
                // enterQuantity is given the row's balance; when it returns no quantity, addPick
                // adds nothing.
                addPick(*sink, row, stock::enterQuantity(balance));
            }
        }
        // The text is selected, so the next typed character or scan replaces it.
        edtFindByName->selectAll();
        return;
    }
    case Qt::Key_Escape:
        event->accept();
        edtFindByName->clear();
        TimerFindTimer();
        edtFindByName->setFocus();
        return;
    default: break;
    }
    // Only single search characters are taken into the edit; everything else is ignored so the
    // grid can handle it.
    if (text.size() == 1 && isSearchKeyChar(text.at(0))) {
        event->accept();
        edtFindByName->insert(text);
        return;
    }
    event->ignore();
}

// ---- the pick ----

IStockLineSink *TfrmAssortiment::directionSink() const { return desk::documentOf(direction(), links_.receipt, links_.invoice); }

void TfrmAssortiment::addPick(IStockLineSink &sink, int row, std::optional<double> quantity)
{
    // An empty optional, a cancelled quantity, adds nothing to the document.
    if (quantity)
        sink.AddStockLine(rows_.value(row, QStringLiteral("ID")).toInt(), *quantity);
}

void TfrmAssortiment::DBGridEh1DblClick(bool fromGrid) { pick(edtFindByName->text(), fromGrid); }

// The grid's pick; the receipt's and the outgoing invoice's search for a stock line
// runs the same rule through stock::StockLookup.
void TfrmAssortiment::pick(const QString &searchText, bool fromGrid)
{
    // No sink for the current direction means the double-click does nothing.
    IStockLineSink *sink = directionSink();
    if (!sink)
        return;
    const int row = currentRow();
    // pickRule decides from the row count, an EAN13 search, whether the sink's tab is shown, and
    // whether the pick came from the grid.
    switch (stock::pickRule(rows_.rowCount(), search_.byEan13, sink->isTabShown(), fromGrid)) {
    case stock::PickRule::Nothing: return;
    case stock::PickRule::TakeCurrent: addPick(*sink, row, stock::pickQuantity(rows_.value(row, QStringLiteral("QNT_BALANCE")).toDouble())); return;
    case stock::PickRule::Choose: break;
    }
    // Without a linked picker, a pick that needs a choice does nothing.
    if (!links_.picker)
        return;
    // The picker is given the search text and the rows; a line goes to the document only when it
    // returns a pick.
    if (const std::optional<stock::StockPick> chosen = links_.picker->chooseFrom(searchText, rows_))
        sink->AddStockLine(chosen->stockLineId, chosen->quantity);
}

// ---- print queue ----

void TfrmAssortiment::addToPrintQueue(int id)
{
    SQLAddToPrint.setParam(QStringLiteral("PRIHOD_TOVAR_ID"), id);
    SQLAddToPrint.execute();
    // Committed retaining, so the queued row is stored while the transaction stays open for the
    // screen's reads.
    TrAssortiment.commitRetaining();
}

void TfrmAssortiment::Action2Execute()
{
    const int row = currentRow();
    if (row < 0)
        return;
    addToPrintQueue(rows_.value(row, QStringLiteral("ID")).toInt());
    // Later Enter picks also go to the print queue; the message appears only when the direction
    // actually changes.
    if (direction() != desk::PickDirection::PrintList) {
        setDirection(desk::PickDirection::PrintList);
        ui::showMessage(QStringLiteral("Информационное сообщение"),
                        QStringLiteral("Направление подбора выставлено в список для печати.\n"
                                       "Если Вам это не нужно - измение направление записи (см. выше)"),
                        ui::Icon::Information);
    }
}

void TfrmAssortiment::ShowPrintList()
{
    // Without a linked callback the menu item does nothing.
    if (links_.showPrintList)
        links_.showPrintList();
}

// ---- portioning ----

void TfrmAssortiment::Action1Execute()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const int id = rows_.value(row, QStringLiteral("ID")).toInt();
    // A row whose FASOVKA already allows portioning is refused with a message, before any prompt.
    if (!stock::canSetFasovka(rows_.value(row, QStringLiteral("FASOVKA")))) {
        ui::showMessage(QStringLiteral("Сообщение"), QStringLiteral("У данного товара уже выставлена фасовка. Изменение фасовки невозможно"));
        return;
    }
    const std::optional<QString> answer =
        ui::askText(QStringLiteral("На какое количество можно будет расфасовать товар"), QStringLiteral("Размерность"), QStringLiteral("1"));
    if (!answer)
        return;
    // An unparsable answer gives no value and nothing is written.
    const std::optional<int> fasovka = stock::parseFasovka(*answer);
    if (!fasovka)
        return;
    SQLChangeFasovka.setParam(QStringLiteral("FASOVKA"), *fasovka);
    SQLChangeFasovka.setParam(QStringLiteral("ID"), id);
    SQLChangeFasovka.execute();
    // Committed before the receipt line is re-added, so the new pack size is stored first.
    TrAssortiment.commitRetaining();

    // The receipt line follows the new pack size: it is added again with its own quantity.
    if (IReceiptSink *receipt = links_.receipt) {
        // receiptLineQuantity gives no value for a line that is not on the receipt, and then the
        // receipt is left alone.
        if (const std::optional<double> quantity = receipt->receiptLineQuantity(id)) {
            receipt->deleteReceiptLine(id);
            receipt->AddStockLine(id, *quantity);
        }
    }
    UpdatesSuspended suspended(DBGridEh1);
    // Only this row is read again, not the whole list, and the cursor stays where it was.
    refreshListRow(id);
}

// ---- recount ----

bool TfrmAssortiment::RecountBusy() const { return recount_ && recount_->isBusy(); }

void TfrmAssortiment::btnRecalcAssortimentClick() { desk::runRecount(recountJob()); }

void TfrmAssortiment::recountRebuilding()
{
    // The current ID is kept for recountRebuilt, which reopens the list and returns to it.
    recountBookmark_ = currentId();
    try {
        TrAssortiment.commitRetaining();
    } catch (const fb::Error &e) {
        // A commit error is added to the job's failures instead of being thrown, so the rebuild
        // goes ahead.
        recount_->addFailure(e.message());
    }
    updatesBeforeRebuild_ = DBGridEh1->updatesEnabled();
    // Painting stays off until recountRebuilt restores the state saved on the line above.
    DBGridEh1->setUpdatesEnabled(false);
}

void TfrmAssortiment::recountRebuilt()
{
    DBGridEh1->setUpdatesEnabled(updatesBeforeRebuild_);
    try {
        UpdatesSuspended suspended(DBGridEh1);
        // The commit lets the reopened query see the rebuilt snapshot.
        TrAssortiment.commitRetaining();
        reopenList();
        restoreCurrent(recountBookmark_);
    } catch (const fb::Error &e) {
        recount_->addFailure(e.message());
    }
}

// ---- database events ----

void TfrmAssortiment::AssortimentEventsEventAlert(const QString &eventName)
{
    // While a recount runs, its rebuild reloads the whole list, so events are ignored.
    if (RecountBusy() || eventName != kUpdateAssortiment)
        return;
    // Several events before the zero timer fires lead to a single refreshChangedRows.
    changedRowsTimer_->start();
}

void TfrmAssortiment::refreshChangedRows()
{
    // A recount's rebuild takes the changes itself.
    if (RecountBusy())
        return;
    const int bookmark = currentId();
    UpdatesSuspended suspended(DBGridEh1);
    try {
        TrAssortiment.ensureStarted();
        QList<int> changed;
        // The query returns the IDs of changed stock lines in column 0; they are collected and the
        // statement is closed before refreshListRow uses another statement.
        SQLUpdateAssortiment.execute();
        while (SQLUpdateAssortiment.next())
            changed << SQLUpdateAssortiment.value(0).toInt();
        SQLUpdateAssortiment.close();
        for (int id : changed)
            refreshListRow(id);
        TrAssortiment.commitRetaining();
    } catch (const fb::Error &e) {
        // A failure is only logged, and the cursor is still restored below.
        qWarning("Stock snapshot refresh failed: %s", qUtf8Printable(e.message()));
    }
    restoreCurrent(bookmark);
}

// ---- stock value ----

QString desk::stockValueText(double value)
{
    // "%.2f": the workstation's decimal separator, no digit grouping.
    QLocale locale;
    // For example, 1234.5 becomes "1234,50" under a comma-decimal locale and "1234.50" under a
    // point-decimal one.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', 2);
}

void TfrmAssortiment::TimerSumTimer()
{
    TimerSum->stop();
    // A failing query leaves the timer stopped until the screen is shown again; the
    // error goes to the caller's error box.
    TrAssortiment.ensureStarted();
    SQLSumOstatka.execute();
    // Column 0 goes to the tooltip and column 1 to the label; with no row, both keep their old
    // values.
    if (SQLSumOstatka.next()) {
        lblSumOstat->setToolTip(desk::stockValueText(SQLSumOstatka.value(0).toDouble()));
        lblSumOstat->setText(desk::stockValueText(SQLSumOstatka.value(1).toDouble()));
    }
    SQLSumOstatka.close();
    // The restart counts the five minutes from this run.
    TimerSum->start();
}
