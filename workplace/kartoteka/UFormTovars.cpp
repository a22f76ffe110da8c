/*
 * The goods screen has three tabs: sales over a date range, a kartoteka list per trade name and
 * maker, and an empty manual defectura page. Both lists are opened through kartotekasql helpers on
 * the transaction TrKartoteka and loaded into the sales and kartoteka models, which the grids
 * display and the report reads as datasets. The find edits restart a single-shot timer; its
 * timeout, Enter, or the in-stock box refreshes the visible tab's list. loading_ keeps date and
 * checkbox signals from refreshing sales while values are set by code. FormShow prepares layouts,
 * print menus and the transaction, and FormHide commits and stores layouts.
 */
#include "workplace/kartoteka/UFormTovars.h"
#include "workplace/kartoteka/UFormProductMovement.h"
#include "data/kartoteka/KartotekaSql.h"
#include "data/stock/StockRowsDataset.h"
#include "data/ui/PrintMenu.h"
#include "data/ui/grid/GridLayouts.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/report/Report.h"
#include "platform/ui/MenuButton.h"
#include "platform/ui/NamedWidget.h"
#include "platform/ui/Clock.h"
#include "platform/ui/HandlerGuard.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The minimum date, together with the " " special value text, shows the edit as blank. dateOf
// turns it into an invalid QDate, meaning no bound.
const QDate kNoDate(1900, 1, 1); // the date edits' empty value

QDateEdit *dateEdit(QWidget *parent, const char *name)
{
    auto *edit = new QDateEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    edit->setCalendarPopup(true);
    edit->setMinimumDate(kNoDate);
    edit->setSpecialValueText(QStringLiteral(" "));
    return edit;
}

QToolButton *printButton(QWidget *parent, const char *name, QMenu *menu)
{
    auto *b = ui::named<ui::MenuButton>(name, parent);
    b->setText(QStringLiteral("Печать"));
    b->setMenu(menu);
    return b;
}

} // namespace

// btnMovementClick uses movement_ directly, so it has to point to a live dialog when the movement
// button is pressed.
TfrmTovars::TfrmTovars(fb::Attachment &db, TfrmProductMovement *movement, QWidget *parent)
    : TWorkForm(parent), TrKartoteka(db), SQLKartoteka(db, TrKartoteka), SQLSales(db, TrKartoteka), SQLMovements(db, TrKartoteka, kartotekasql::movements()),
      movement_(movement)
{
    setObjectName(QStringLiteral("frmTovars"));
    setWindowTitle(QStringLiteral("Товары"));
    pcTovars = new QTabWidget(this);
    pcTovars->setObjectName(QStringLiteral("pcTovars"));
    mnuConfig = new QMenu(this);
    mnuConfig->setObjectName(QStringLiteral("mnuConfig"));
    mnuConfigSales = new QMenu(this);
    mnuConfigSales->setObjectName(QStringLiteral("mnuConfigSales"));
    TimerFind = new QTimer(this);
    TimerFind->setObjectName(QStringLiteral("TimerFind"));
    TimerFind->setSingleShot(true);
    // The list refreshes 800 ms after the last edit in either find edit.
    TimerFind->setInterval(800);
    connect(TimerFind, &QTimer::timeout, this, ui::guard([this] { TimerFindTimer(); }));
    buildSales();
    buildKartoteka();
    tsDefectura = new QWidget(pcTovars);
    tsDefectura->setObjectName(QStringLiteral("tsDefectura"));
    pcTovars->addTab(tsDefectura, QStringLiteral("Ручная дефектура"));

    frxReport1 = new report::Report(this);
    frxReport1->setObjectName(QStringLiteral("frxReport1"));
    frxReport1->setDataset(QStringLiteral("Картотека"), std::make_shared<StockRowsDataset>(kartoteka));
    frxReport1->setDataset(QStringLiteral("Продажи"), std::make_shared<StockRowsDataset>(sales));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pcTovars);
}

void TfrmTovars::buildSales()
{
    tsSales = new QWidget(pcTovars);
    tsSales->setObjectName(QStringLiteral("tsSales"));
    // Both bounds start at today's date from ui::clock.
    const QDate today = ui::clock().now().date();
    dtFrom = dateEdit(tsSales, "dtFrom");
    dtTo = dateEdit(tsSales, "dtTo");
    dtFrom->setDate(today);
    dtTo->setDate(today);
    cbEnded = new QCheckBox(QStringLiteral("Окончившиеся товары"), tsSales);
    cbEnded->setObjectName(QStringLiteral("cbEnded"));
    edtFindSales = new QLineEdit(tsSales);
    edtFindSales->setObjectName(QStringLiteral("edtFindSales"));
    mnuPrintSales = new QMenu(this);
    mnuPrintSales->setObjectName(QStringLiteral("mnuPrintSales"));
    btnPrintSales = printButton(tsSales, "btnPrintSales", mnuPrintSales);
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("с"), tsSales));
    bar->addWidget(dtFrom);
    bar->addWidget(new QLabel(QStringLiteral("по"), tsSales));
    bar->addWidget(dtTo);
    bar->addWidget(cbEnded);
    bar->addWidget(new QLabel(QStringLiteral("Наименование:"), tsSales));
    bar->addWidget(edtFindSales, 1);
    bar->addWidget(btnPrintSales);
    DBGridEhSales = new grid::DataGrid(tsSales);
    DBGridEhSales->setObjectName(QStringLiteral("DBGridEhSales"));
    DBGridEhSales->setModel(&sales);
    DBGridEhSales->setColumns({grid::column("TRADE_NAME", "Наименование|Торговое", 220), grid::column("FABR_NAME", "Наименование|Производителя", 140),
                               grid::column("QNT_SALE", "Количество|Проданное", 85), grid::column("QNT_BALANCE", "Количество|На остатке", 85),
                               grid::column("QNT_RESERVED", "Количество|В резерве", 70), grid::column("PRICE_WITH_DISCOUNT", "Цена продажи", 70),
                               grid::column("SUM_LINE", "Сумма продажи", 80),
                               grid::column("DT_CHECK", "Дата продажи", 80).formatted(QStringLiteral("dd.mm.yyyy")),
                               grid::column("NUM_CHECK", "Номер чека", 70)});
    auto *layout = new QVBoxLayout(tsSales);
    layout->addLayout(bar);
    layout->addWidget(DBGridEhSales, 1);
    pcTovars->addTab(tsSales, QStringLiteral("Продажи"));

    // Date changes refresh sales unless loading_ is set, so dates set by code do not run extra
    // queries.
    for (QDateEdit *edit : {dtFrom, dtTo}) {
        edit->installEventFilter(this);
        connect(edit, &QDateEdit::dateChanged, this, ui::guard([this] {
                    if (!loading_)
                        refreshSales();
                }));
    }
    connect(cbEnded, &QCheckBox::toggled, this, ui::guard([this] {
                if (!loading_)
                    refreshSales();
            }));
    edtFindSales->installEventFilter(this);
    // textEdited fires only on user edits, so clear() in resetKartotekaSearch does not start the
    // timer.
    connect(edtFindSales, &QLineEdit::textEdited, TimerFind, qOverload<>(&QTimer::start));
}

void TfrmTovars::buildKartoteka()
{
    tsKartoteka = new QWidget(pcTovars);
    tsKartoteka->setObjectName(QStringLiteral("tsKartoteka"));
    edtFindKartoteka = new QLineEdit(tsKartoteka);
    edtFindKartoteka->setObjectName(QStringLiteral("edtFindKartoteka"));
    cbInStock = new QCheckBox(QStringLiteral("В наличии"), tsKartoteka);
    cbInStock->setObjectName(QStringLiteral("cbInStock"));
    cbInStock->setChecked(true);
    btnMovement = new QPushButton(QStringLiteral("Движение товара"), tsKartoteka);
    btnMovement->setObjectName(QStringLiteral("btnMovement"));
    mnuPrintKartoteka = new QMenu(this);
    mnuPrintKartoteka->setObjectName(QStringLiteral("mnuPrintKartoteka"));
    btnPrintKartoteka = printButton(tsKartoteka, "btnPrintKartoteka", mnuPrintKartoteka);
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Искать:"), tsKartoteka));
    bar->addWidget(edtFindKartoteka, 1);
    bar->addWidget(cbInStock);
    bar->addWidget(btnMovement);
    bar->addWidget(btnPrintKartoteka);
    DBGridEhKartoteka = new grid::DataGrid(tsKartoteka);
    DBGridEhKartoteka->setObjectName(QStringLiteral("DBGridEhKartoteka"));
    DBGridEhKartoteka->setModel(&kartoteka);
    DBGridEhKartoteka->setColumns(
        {grid::column("TRADE_NAME", "Наименование|Торговое", 220), grid::column("FABR_NAME", "Наименование|Производителя", 140),
         grid::column("QNT_PRIHOD", "Количество|Приход", 70), grid::column("QNT_BALANCE", "Количество|На остатке", 85),
         grid::column("QNT_RESERVED", "Количество|В резерве", 70), grid::column("MIN_DISTR_PRICE", "Цена|Поставщика мин.", 90),
         grid::column("MIN_ROZN_PRICE", "Цена|Розничная мин.", 80), grid::column("FIRST_PRIHOD", "Первый приход", 80).formatted(QStringLiteral("dd.mm.yyyy")),
         grid::column("LAST_PRIHOD", "Последний приход", 80).formatted(QStringLiteral("dd.mm.yyyy")), grid::column("COUNT_PRIHOD", "Кол-во приходов", 70)});
    auto *layout = new QVBoxLayout(tsKartoteka);
    layout->addLayout(bar);
    layout->addWidget(DBGridEhKartoteka, 1);
    pcTovars->addTab(tsKartoteka, QStringLiteral("Картотека"));

    edtFindKartoteka->installEventFilter(this);
    connect(edtFindKartoteka, &QLineEdit::textEdited, TimerFind, qOverload<>(&QTimer::start));
    // clicked fires only on user action, so setChecked in resetKartotekaSearch does not cause a
    // second refresh.
    connect(cbInStock, &QCheckBox::clicked, this, ui::guard([this] { refreshActive(); }));
    connect(btnMovement, &QPushButton::clicked, this, ui::guard([this] { btnMovementClick(); }));
}

// ---- show and hide ----

void TfrmTovars::FormShow()
{
    ui::guarded([this] { openScreen(); });
}

void TfrmTovars::openScreen()
{
    // Done clears loading_ on every exit from this function, including the early return below and
    // any exception.
    loading_ = true;
    struct Done
    {
        bool &flag;
        ~Done() { flag = false; }
    } done{loading_};
    if (gridLayoutsAvailable()) {
        grid::showLayout(this, DBGridEhKartoteka, mnuConfig);
        grid::showLayout(this, DBGridEhSales, mnuConfigSales);
    }
    BuildPrintMenu(this, mnuPrintKartoteka, QStringLiteral("_Картотека"));
    BuildPrintMenu(this, mnuPrintSales, QStringLiteral("_Продажи"));
    // The transaction is started before either list is read.
    TrKartoteka.ensureStarted();
    // Prepared hidden at the login, the screen reads its lists when its tab is shown.
    if (isHidden())
        return;
    refreshSales();
    refreshKartoteka();
}

void TfrmTovars::FormHide()
{
    ui::guarded([this] {
        // It is committed only when active; later refreshes start it again through ensureStarted.
        if (TrKartoteka.isActive())
            TrKartoteka.commit();
        if (gridLayoutsAvailable()) {
            grid::hideLayout(this, DBGridEhKartoteka);
            grid::hideLayout(this, DBGridEhSales);
        }
    });
}

// ---- refresh ----

QDate TfrmTovars::dateOf(const QDateEdit *edit) const { return edit->date() == kNoDate ? QDate() : edit->date(); }

void TfrmTovars::setSalesDates(const QDate &from, const QDate &to)
{
    // loading_ suppresses the two dateChanged refreshes, and one refresh runs at the end. An
    // invalid date becomes kNoDate, so setSalesDates(QDate(), today) leaves the start blank and
    // bounds only the end.
    loading_ = true;
    dtFrom->setDate(from.isValid() ? from : kNoDate);
    dtTo->setDate(to.isValid() ? to : kNoDate);
    loading_ = false;
    refreshSales();
}

void TfrmTovars::refreshKartoteka()
{
    // Stopping the timer keeps a pending timeout from repeating this refresh.
    TimerFind->stop();
    // The current row's trade name and maker ids are kept before the reload. Afterwards the first
    // row with the same pair becomes current again; if none matches, the current row is whatever
    // the reload left.
    const int row = DBGridEhKartoteka->currentSourceRow();
    const QVariant tradeNameId = kartoteka.value(row, QStringLiteral("TRADE_NAME_ID"));
    const QVariant fabrNameId = kartoteka.value(row, QStringLiteral("FABR_NAME_ID"));
    TrKartoteka.ensureStarted();
    kartotekasql::openKartoteka(SQLKartoteka, edtFindKartoteka->text(), cbInStock->isChecked());
    kartoteka.load(SQLKartoteka);
    SQLKartoteka.close();
    for (int r = 0; r < kartoteka.rowCount(); ++r) {
        if (kartoteka.value(r, QStringLiteral("TRADE_NAME_ID")) == tradeNameId && kartoteka.value(r, QStringLiteral("FABR_NAME_ID")) == fabrNameId) {
            // The model row is converted to the grid's own row, which may differ if the grid sorts
            // or filters.
            DBGridEhKartoteka->setCurrentRow(DBGridEhKartoteka->gridModel()->rowOfSourceRow(r));
            break;
        }
    }
}

void TfrmTovars::refreshSales()
{
    TimerFind->stop();
    kartotekasql::SalesFilter filter;
    // Blank date edits become invalid dates here, so that side of the range is unbounded.
    filter.from = dateOf(dtFrom);
    filter.to = dateOf(dtTo);
    filter.name = edtFindSales->text();
    filter.endedOnly = cbEnded->isChecked();
    TrKartoteka.ensureStarted();
    kartotekasql::openSales(SQLSales, filter);
    sales.load(SQLSales);
    SQLSales.close();
}

// Only the visible tab is refreshed; on the defectura tab nothing happens.
void TfrmTovars::refreshActive()
{
    if (pcTovars->currentWidget() == tsSales)
        refreshSales();
    else if (pcTovars->currentWidget() == tsKartoteka)
        refreshKartoteka();
}

void TfrmTovars::TimerFindTimer() { refreshActive(); }

void TfrmTovars::resetKartotekaSearch()
{
    // clear and setChecked emit neither textEdited nor clicked, so the refresh below is the only
    // one.
    edtFindKartoteka->clear();
    cbInStock->setChecked(true);
    refreshKartoteka();
}

void TfrmTovars::btnMovementClick()
{
    const int row = DBGridEhKartoteka->currentSourceRow();
    // With no current row, id 0 is passed to the movement query.
    const int tradeNameId = row >= 0 ? kartoteka.value(row, QStringLiteral("TRADE_NAME_ID")).toInt() : 0;
    TrKartoteka.ensureStarted();
    SQLMovements.setParam(QStringLiteral("TRADE_NAME_ID"), tradeNameId);
    SQLMovements.execute();
    // The executed query is loaded into the dialog's model and closed before the dialog is shown
    // modally.
    movement_->rows.load(SQLMovements);
    SQLMovements.close();
    movement_->showModal();
}

bool TfrmTovars::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == edtFindSales || watched == edtFindKartoteka) {
            // Enter is consumed and refreshes at once instead of waiting for the timer.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                ui::guarded([this] { refreshActive(); });
                return true;
            }
            // Escape in either find edit, including the sales one, resets the kartoteka search.
            if (key->key() == Qt::Key_Escape) {
                ui::guarded([this] { resetKartotekaSearch(); });
                return true;
            }
        }
        if ((watched == dtFrom || watched == dtTo) && key->key() == Qt::Key_Delete) {
            // The dateChanged signal that follows refreshes sales unless loading_ is set.
            static_cast<QDateEdit *>(watched)->setDate(kNoDate); // an empty date: no bound
            return true;
        }
    }
    return TWorkForm::eventFilter(watched, event);
}
