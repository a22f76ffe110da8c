/*
 * Builds and runs the documents journal. It has four tabs: incoming documents, outgoing receipts
 * and the two cash order lists, each backed by a database list bound to its own transaction. The
 * incoming and outgoing pages pair a document grid with a LinesPanel that holds the lines grid,
 * and a change of the current document row reloads the lines list for that document's ID.
 * Filter-bar controls feed ApplyDocsFilters, which refilters only the page on screen and shows a
 * filter page's close button while its filter is active; closing that page resets the filter.
 * FormShow opens the lists and restores per-computer settings, and FormHide commits and saves
 * them; nothing is queried until construction has finished and FormShow has opened the lists.
 */
#include "workplace/docs/UFormDocs.h"
#include "workplace/shared/ReportingErrors.h"
#include "workplace/docs/LinesPanel.h"
#include "workplace/docs/ManualInvoiceLoad.h"
#include "workplace/docs/UFormSelPosToChange.h"
#include "data/receipt/PrintMark.h"
#include "data/receipt/ReceiptReturn.h"
#include "data/receipt/RegisterState.h"
#include "data/receipt/ReturnRecovery.h"
#include "data/revenue/DatasetReportRows.h"
#include "data/settings/SettingsStore.h"
#include "data/ui/PrintMenu.h"
#include "data/ui/grid/GridLayouts.h"
#include "platform/report/Report.h"
#include "workplace/shared/ItemisedReceiptPrint.h"
#include "platform/db/Attachment.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridView.h"
#include "platform/ui/MenuButton.h"
#include "platform/ui/NamedWidget.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/MessageService.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using desk::reportingErrors;

namespace {

// The lowest date every date field allows. A field at this date shows its blank special text, and
// dateOf reads it as no date.
const QDate kNoDate(1900, 1, 1);
// These keys are stored under the per-computer sections built by prihodSection and rashodSection.
const QString kHeightKey = QStringLiteral("Высота списка товаров");
const QString kDistribKey = QStringLiteral("Выбранный поставщик");
const QString kUserKey = QStringLiteral("Выбранный пользователь");
const QString kTypePayKey = QStringLiteral("Вид оплаты");
// Lines panel height used when the stored text is not a positive number.
constexpr int kDefaultHeight = 250;

// A date field that may be empty: its lowest date shows as nothing.
QDateEdit *dateEdit(const char *name, QWidget *parent)
{
    auto *edit = new QDateEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMinimumDate(kNoDate);
    // QDateEdit shows the special value text when the date equals the minimum, so 01.01.1900
    // appears as a single space.
    edit->setSpecialValueText(QStringLiteral(" "));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // Fields start at today, not blank; only closing a filter page on the outgoing page sets
    // kNoDate.
    edit->setDate(QDate::currentDate());
    return edit;
}

// Example: a field at 01.01.1900 gives an invalid QDate, and any other date comes back unchanged.
QDate dateOf(const QDateEdit *edit) { return edit->date() == kNoDate ? QDate() : edit->date(); }

grid::DataGrid *dataGrid(const char *name, QAbstractItemModel *model, QWidget *parent)
{
    auto *g = new grid::DataGrid(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setModel(model);
    return g;
}

// The bottom panel "Данные о товарах" holding a lines grid.
QTabWidget *linesPanel(const char *name, grid::DataGrid *lines, QWidget *parent)
{
    auto *panel = new QTabWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->addTab(lines, QStringLiteral("Данные о товарах"));
    return panel;
}

QComboBox *comboBox(const char *name, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

// One page of a filter bar with its controls in a row.
QWidget *filterPage(QTabWidget *bar, const QString &title, const QList<QWidget *> &widgets)
{
    auto *page = new QWidget(bar);
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(4, 2, 4, 2);
    for (QWidget *w : widgets) {
        // Reparenting moves the labels and edits created elsewhere onto this page before the row
        // lays them out.
        w->setParent(page);
        row->addWidget(w);
    }
    // The stretch keeps the controls packed to the left of the row.
    row->addStretch(1);
    bar->addTab(page, title);
    return page;
}

// The label is created without a parent and gets one when filterPage reparents it.
QLabel *label(const char *text) { return new QLabel(QString::fromUtf8(text)); }

QMenu *menu(const char *name, QWidget *parent)
{
    auto *m = new QMenu(parent);
    m->setObjectName(QString::fromLatin1(name));
    return m;
}

// A "Печать" button opening a print menu.
QToolButton *printButton(const char *name, QMenu *printMenu, QWidget *parent)
{
    auto *button = ui::named<ui::MenuButton>(name, parent);
    button->setText(QStringLiteral("Печать"));
    button->setMenu(printMenu);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

// The lines panel height as stored: the default when it is not a number.
int heightOf(const QString &text)
{
    bool ok = false;
    // Example: " 300 " is trimmed and gives 300, while "abc", "0" or "-20" all give 250.
    const int height = text.trimmed().toInt(&ok);
    return ok && height > 0 ? height : kDefaultHeight;
}

// Writes what an open cell editor of the grid holds and closes it.
void postPendingEdit(grid::DataGrid *grid)
{
    QAbstractItemView *view = grid->view();
    const QModelIndex index = view->currentIndex();
    // Nothing is written when the grid has no current cell.
    if (!index.isValid())
        return;
    // This is the editor the view holds for the current cell; with no editor open there is nothing
    // pending.
    QWidget *editor = view->indexWidget(index);
    QAbstractItemDelegate *delegate = view->itemDelegateForIndex(index);
    if (!editor || !delegate)
        return;
    // commitData makes the delegate write the editor's value into the model, and closeEditor then
    // removes the editor. Without this step, a value typed into an order grid would not reach the
    // list when the page changes or the form hides.
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

}

TfrmDocs::TfrmDocs(fb::Attachment &db, QWidget *parent)
    : TWorkForm(parent), TrPrihodDocs(db), TrRashodDocs(db), TrInOrders(db), TrOutOrders(db), SQLPrihodDocs(db, TrPrihodDocs),
      SQLPrihodTovars(db, TrPrihodDocs), SQLRashodDocs(db, TrRashodDocs), SQLRashodTovars(db, TrRashodDocs), SQLInOrders(db, TrInOrders),
      SQLOutOrders(db, TrOutOrders), db_(db)
{
    setObjectName(QStringLiteral("frmDocs"));
    setWindowTitle(QStringLiteral("Документы"));
    docssql::setUpPrihodDocs(SQLPrihodDocs);
    docssql::setUpPrihodTovars(SQLPrihodTovars);
    docssql::setUpRashodDocs(SQLRashodDocs);
    docssql::setUpRashodTovars(SQLRashodTovars);
    docssql::setUpInOrders(SQLInOrders);
    docssql::setUpOutOrders(SQLOutOrders);
    // These lists write each change as it is made; the sold-lines list SQLRashodTovars is not
    // switched here.
    for (fb::Dataset *set : {&SQLPrihodDocs, &SQLPrihodTovars, &SQLRashodDocs, &SQLInOrders, &SQLOutOrders})
        set->setAutoCommit(true);
    // The models are made before the pages because the page builders hand them to the grids.
    prihodModel_ = editedModel(SQLPrihodDocs);
    prihodTovarsModel_ = editedModel(SQLPrihodTovars);
    rashodModel_ = editedModel(SQLRashodDocs);
    rashodTovarsModel_ = editedModel(SQLRashodTovars);

    sPageControl1 = new QTabWidget(this);
    sPageControl1->setObjectName(QStringLiteral("sPageControl1"));
    tsPrihodDocs = buildPrihodPage();
    tsRashodDocs = buildRashodPage();
    // This must follow buildRashodPage, which creates mnuPrintRashod; the order print buttons open
    // that menu. The order pages also assign DBGridEh1, DBGridEh2 and their models through the
    // reference arguments.
    tsInOrder = buildOrderPage(DBGridEh1, SQLInOrders, inOrdersModel_, true);
    tsOutOrder = buildOrderPage(DBGridEh2, SQLOutOrders, outOrdersModel_, false);
    sPageControl1->addTab(tsPrihodDocs, QStringLiteral("Приходные документы"));
    sPageControl1->addTab(tsRashodDocs, QStringLiteral("Расходные документы"));
    sPageControl1->addTab(tsInOrder, QStringLiteral("Приходные ордера"));
    sPageControl1->addTab(tsOutOrder, QStringLiteral("Расходные ордера"));
    mnuConfigPrihodDocs = menu("mnuConfigPrihodDocs", this);
    mnuConfigPrihodTovars = menu("mnuConfigPrihodTovars", this);
    mnuConfigRashodDocs = menu("mnuConfigRashodDocs", this);
    mnuConfigRashodTovars = menu("mnuConfigRashodTovars", this);
    frxCheck = new report::Report(this);
    frxCheck->setObjectName(QStringLiteral("frxCheck"));
    // The report needs frxCheck to exist, so it is set up only after the report object is created.
    setUpReport();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sPageControl1);
    // Columns are set after all four pages exist, because buildColumns reaches the grids of both
    // document pages.
    buildColumns();

    // Leaving a page first writes pending order-grid edits, then refilters whichever page is now
    // shown.
    connect(sPageControl1, &QTabWidget::currentChanged, this, [this] {
        reportingErrors([this] {
            postOrders();
            ApplyDocsFilters();
        });
    });
    // Until this point ApplyDocsFilters returns at once, so signals raised while the pages were
    // built query nothing.
    creating_ = false;
}

TfrmDocs::~TfrmDocs() = default;

// A grid's model whose refused edits are shown; the cell goes back to the stored value.
fb::DatasetModel *TfrmDocs::editedModel(fb::Dataset &list)
{
    // The model is parented to the form, so it lives as long as the form does.
    auto *model = new fb::DatasetModel(&list, this);
    connect(model, &fb::DatasetModel::writeFailed, this,
            [](const QString &message) { ui::showUnderTitle(QStringLiteral("Изменение не сохранено: ") + message, ui::Icon::Error); });
    return model;
}

QWidget *TfrmDocs::buildPrihodPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsPrihodDocs"));
    sPrihodDocFilter = new QTabWidget(page);
    sPrihodDocFilter->setObjectName(QStringLiteral("sPrihodDocFilter"));
    // Each filter page gets a close tab button; closing it resets that filter through
    // filterPageClosed.
    sPrihodDocFilter->setTabsClosable(true);
    edtPrihodFrom = dateEdit("edtPrihodFrom", page);
    edtPrihodTo = dateEdit("edtPrihodTo", page);
    edtPrihodDistribList = comboBox("edtPrihodDistribList", page);
    btnUpdatePrihod = new QPushButton(QStringLiteral("Обновить"));
    btnUpdatePrihod->setObjectName(QStringLiteral("btnUpdatePrihod"));
    btnLoadPrihodNakl = new QPushButton(QStringLiteral("Загрузить"));
    btnLoadPrihodNakl->setObjectName(QStringLiteral("btnLoadPrihodNakl"));
    filterPage(sPrihodDocFilter, QStringLiteral("За период"), {label("с"), edtPrihodFrom, label("по"), edtPrihodTo, btnUpdatePrihod});
    filterPage(sPrihodDocFilter, QStringLiteral("По поставщику"), {edtPrihodDistribList});
    filterPage(sPrihodDocFilter, QStringLiteral("Загрузка"), {btnLoadPrihodNakl});
    // Close buttons start hidden; ApplyDocsFilters shows the ones whose filter is active.
    for (int i = 0; i < sPrihodDocFilter->count(); ++i)
        setFilterClose(sPrihodDocFilter, i, false);
    mnuPrintPrihod = menu("mnuPrintPrihod", page);
    btnPrintPrihod = printButton("btnPrintPrihod", mnuPrintPrihod, page);
    sPrihodDocFilter->setCornerWidget(btnPrintPrihod, Qt::TopRightCorner);

    DBGridEhPrihodDocs = dataGrid("DBGridEhPrihodDocs", prihodModel_, page);
    DBGridEhPrihodTovars = dataGrid("DBGridEhPrihodTovars", prihodTovarsModel_, page);
    spgPrihodTovars = linesPanel("spgPrihodTovars", DBGridEhPrihodTovars, page);
    sSplitterPrihod = new QSplitter(Qt::Vertical, page);
    sSplitterPrihod->setObjectName(QStringLiteral("sSplitterPrihod"));
    sSplitterPrihod->addWidget(DBGridEhPrihodDocs);
    sSplitterPrihod->addWidget(spgPrihodTovars);
    // The panel is created only after both the document grid and the lines panel are in the
    // splitter, so the lines panel is the splitter's second pane when LinesPanel receives it.
    prihodLines = new LinesPanel(sSplitterPrihod, spgPrihodTovars, DBGridEhPrihodTovars);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(sPrihodDocFilter);
    layout->addWidget(sSplitterPrihod, 1);

    mnuPopupPrihodDocs = new QMenu(page);
    mnuPopupPrihodDocs->setObjectName(QStringLiteral("mnuPopupPrihodDocs"));
    QAction *n1 = mnuPopupPrihodDocs->addAction(QStringLiteral("Удалить документ"));
    n1->setObjectName(QStringLiteral("N1"));
    // The action is added to the grid with WidgetWithChildrenShortcut, so Ctrl+Del fires only
    // while focus is inside the documents grid.
    n1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    n1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    DBGridEhPrihodDocs->addAction(n1);
    DBGridEhPrihodDocs->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEhPrihodDocs->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { mnuPopupPrihodDocs->popup(DBGridEhPrihodDocs->view()->viewport()->mapToGlobal(pos)); });
    connect(n1, &QAction::triggered, this, [this] { reportingErrors([this] { N1Click(); }); });

    // Only the start date refilters as soon as it changes; a new end date takes effect through
    // "Обновить" or another filter trigger.
    connect(edtPrihodFrom, &QDateEdit::dateChanged, this, [this] { reportingErrors([this] { ApplyDocsFilters(); }); });
    connect(btnUpdatePrihod, &QPushButton::clicked, this, [this] { reportingErrors([this] { ApplyDocsFilters(); }); });
    // activated is raised only for user choices, so an index set in code by fillChoices or
    // filterPageClosed does not refilter by itself.
    connect(edtPrihodDistribList, &QComboBox::activated, this, [this] { reportingErrors([this] { ApplyDocsFilters(); }); });
    connect(btnLoadPrihodNakl, &QPushButton::clicked, this, [this] { reportingErrors([this] { btnLoadPrihodNaklClick(); }); });
    connect(sPrihodDocFilter, &QTabWidget::tabCloseRequested, this,
            [this](int index) { reportingErrors([this, index] { filterPageClosed(sPrihodDocFilter, index); }); });
    // Each change of the current document reloads the lines list for it.
    connect(DBGridEhPrihodDocs, &grid::DataGrid::currentRowChanged, this, [this] { reportingErrors([this] { prihodScrolled(); }); });
    return page;
}

QWidget *TfrmDocs::buildRashodPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsRashodDocs"));
    sRashodDocFilter = new QTabWidget(page);
    sRashodDocFilter->setObjectName(QStringLiteral("sRashodDocFilter"));
    sRashodDocFilter->setTabsClosable(true);
    edtRashodFrom = dateEdit("edtRashodFrom", page);
    edtRashodTo = dateEdit("edtRashodTo", page);
    edtUserList = comboBox("edtUserList", page);
    edtTypePay = comboBox("edtTypePay", page);
    btnUpdateRashod = new QPushButton(QStringLiteral("Обновить"));
    btnUpdateRashod->setObjectName(QStringLiteral("btnUpdateRashod"));
    btnReturn = new QPushButton(QStringLiteral("Возврат чека"));
    btnReturn->setObjectName(QStringLiteral("btnReturn"));
    filterPage(sRashodDocFilter, QStringLiteral("По датам"), {label("с"), edtRashodFrom, label("по"), edtRashodTo, btnUpdateRashod});
    filterPage(sRashodDocFilter, QStringLiteral("По пользователям"), {edtUserList});
    filterPage(sRashodDocFilter, QStringLiteral("По виду продажи"), {edtTypePay});
    // The "Возврат" page holds only the return button and never gets a close button from
    // ApplyDocsFilters.
    filterPage(sRashodDocFilter, QStringLiteral("Возврат"), {btnReturn});
    for (int i = 0; i < sRashodDocFilter->count(); ++i)
        setFilterClose(sRashodDocFilter, i, false);
    mnuPrintRashod = menu("mnuPrintRashod", this);
    btnPrintRashod = printButton("btnPrintRashod", mnuPrintRashod, page);
    sSpeedButton1 = new QToolButton(page);
    sSpeedButton1->setObjectName(QStringLiteral("sSpeedButton1"));
    sSpeedButton1->setText(QStringLiteral("Печать товарного чека"));
    auto *corner = new QWidget(page);
    auto *cornerRow = new QHBoxLayout(corner);
    cornerRow->setContentsMargins(0, 0, 0, 0);
    cornerRow->addWidget(sSpeedButton1);
    cornerRow->addWidget(btnPrintRashod);
    // The itemised receipt button and the print button share the filter bar's corner through one
    // container widget.
    sRashodDocFilter->setCornerWidget(corner, Qt::TopRightCorner);
    connect(sSpeedButton1, &QToolButton::clicked, this, [this] { reportingErrors([this] { sSpeedButton1Click(); }); });

    DBGridEhRashodDocs = dataGrid("DBGridEhRashodDocs", rashodModel_, page);
    DBGridEhRashodTovars = dataGrid("DBGridEhRashodTovars", rashodTovarsModel_, page);
    spgRashodTovars = linesPanel("spgRashodTovars", DBGridEhRashodTovars, page);
    sSplitterRashod = new QSplitter(Qt::Vertical, page);
    sSplitterRashod->setObjectName(QStringLiteral("sSplitterRashod"));
    sSplitterRashod->addWidget(DBGridEhRashodDocs);
    sSplitterRashod->addWidget(spgRashodTovars);
    rashodLines = new LinesPanel(sSplitterRashod, spgRashodTovars, DBGridEhRashodTovars);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(sRashodDocFilter);
    layout->addWidget(sSplitterRashod, 1);

    mnuCheckList = new QMenu(page);
    mnuCheckList->setObjectName(QStringLiteral("mnuCheckList"));
    QAction *item = mnuCheckList->addAction(QStringLiteral("Удалить документ"));
    item->setObjectName(QStringLiteral("MenuItem1"));
    item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    DBGridEhRashodDocs->addAction(item);
    DBGridEhRashodDocs->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEhRashodDocs->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { mnuCheckList->popup(DBGridEhRashodDocs->view()->viewport()->mapToGlobal(pos)); });
    connect(item, &QAction::triggered, this, [this] { reportingErrors([this] { MenuItem1Click(); }); });

    // Unlike the incoming page, both dates here refilter as soon as they change.
    for (QDateEdit *edit : {edtRashodFrom, edtRashodTo})
        connect(edit, &QDateEdit::dateChanged, this, [this] { reportingErrors([this] { ApplyDocsFilters(); }); });
    for (QComboBox *box : {edtUserList, edtTypePay})
        connect(box, &QComboBox::activated, this, [this] { reportingErrors([this] { ApplyDocsFilters(); }); });
    connect(btnUpdateRashod, &QPushButton::clicked, this, [this] { reportingErrors([this] { ApplyDocsFilters(); }); });
    connect(btnReturn, &QPushButton::clicked, this, [this] { reportingErrors([this] { btnReturnClick(); }); });
    connect(sRashodDocFilter, &QTabWidget::tabCloseRequested, this,
            [this](int index) { reportingErrors([this, index] { filterPageClosed(sRashodDocFilter, index); }); });
    connect(DBGridEhRashodDocs, &grid::DataGrid::currentRowChanged, this, [this] { reportingErrors([this] { rashodScrolled(); }); });
    return page;
}

QWidget *TfrmDocs::buildOrderPage(grid::DataGrid *&grid, fb::Dataset &orders, fb::DatasetModel *&model, bool inOrder)
{
    auto *page = new QWidget;
    page->setObjectName(inOrder ? QStringLiteral("tsInOrder") : QStringLiteral("tsOutOrder"));
    // model and grid are the caller's member pointers, assigned here through the references.
    model = editedModel(orders);
    grid = dataGrid(inOrder ? "DBGridEh1" : "DBGridEh2", model, page);
    grid->setColumns({grid::column("NUM_ORDER", "Номер", 80).editable(), grid::column("DATA_ORDER", "Дата", 80).editable(),
                      grid::column("SUM_ORDER", "Сумма", 80).editable(),
                      inOrder ? grid::column("FROM_NAME", "Принято от", 200).editable() : grid::column("TO_NAME", "Кому выдано", 200).editable(),
                      grid::column("OSNOVANIE", "Основание", 250).editable()});
    auto *add = new QPushButton(QStringLiteral("Добавить"), page);
    add->setObjectName(inOrder ? QStringLiteral("btnAddInOrder") : QStringLiteral("btnAddOutOrder"));
    // orders is captured by reference; it names a member list of the form, which outlives the
    // button.
    connect(add, &QPushButton::clicked, this, [this, &orders] {
        // A new order is appended dated today, and its other fields are filled in through the
        // grid, whose columns are all editable.
        reportingErrors([&orders] { orders.appendRow({{QStringLiteral("DATA_ORDER"), QDate::currentDate()}}); });
    });
    QToolButton *&print = inOrder ? btnPrintInOrder : btnPrintOutOrder;
    // Both order pages open mnuPrintRashod, the menu FormShow builds with the "_Расходные" suffix.
    print = printButton(inOrder ? "btnPrintInOrder" : "btnPrintOutOrder", mnuPrintRashod, page);
    auto *layout = new QVBoxLayout(page);
    auto *row = new QHBoxLayout;
    row->addWidget(add);
    row->addStretch(1);
    row->addWidget(print);
    layout->addLayout(row);
    layout->addWidget(grid, 1);
    return page;
}

void TfrmDocs::buildColumns()
{
    DBGridEhPrihodDocs->setColumns({grid::column("DATA_DOC", "Документ|Дата", 80), grid::column("NUM_DOC", "Документ|Номер", 80).editable(),
                                    grid::column("DISTRIB_NAME", "Поставщик|Наименование", 200).editable(),
                                    grid::column("DISTRIB_DATA_DOC", "Поставщик|Дата", 80), grid::column("DISTRIB_NUM_DOC", "Поставщик|Номер", 80).editable(),
                                    grid::column("SUM_ROZN", "Сумма накладной", 100).editable().formatted(QStringLiteral("0.00"))});
    DBGridEhPrihodTovars->setColumns(
        {grid::column("TRADE_NAME", "Наименование", 250), grid::column("FABR_NAME", "Производитель", 150), grid::column("GDATE", "Срок годности", 80),
         grid::column("FASOVKA", "Фасовка", 60).editable(), grid::column("GNVLS", "ЖНВЛС", 60).editable(), grid::column("SERIES_TOVAR", "Серия", 80).editable(),
         grid::column("QNT", "Количество|прихода", 80).editable(), grid::column("QNT_BALANCE", "Количество|текущее", 80).editable(),
         grid::column("QNT_RESERVED", "Количество|в резерве", 80).editable(), grid::column("PRICE_DISTR", "Цена|поставщика", 90).editable(),
         grid::column("PRICE_ROZN", "Цена|розничная", 80).editable(), grid::column("SUM_DISTRIB", "Сумма|по поставщику", 90).formatted(QStringLiteral("0.00")),
         grid::column("SUM_ROZN", "Сумма|розничная", 80).formatted(QStringLiteral("0.00")),
         grid::column("SUM_BALANCE", "Сумма|на остатке", 80).formatted(QStringLiteral("0.00")),
         grid::column("SUM_RESERVED", "Сумма|резерва", 80).formatted(QStringLiteral("0.00")), grid::column("EAN13", "Штрих-код", 100).editable(),
         grid::column("SERTIF", "Сертификат|номер", 80).editable(), grid::column("SERTDATE", "Сертификат|дата", 80).editable(),
         grid::column("SERTORG", "Сертификат|орган", 150).editable()});
    // The update stores the state only: nothing shown here is editable.
    grid::Column sum = grid::column("SUM_WITH_DISCOUNT", "Сумма чека", 100).formatted(QStringLiteral("0.00"));
    // The receipt total and discount columns show their sums in the grid footer.
    sum.footer.kind = grid::FooterKind::Sum;
    grid::Column discount = grid::column("SUM_DISCOUNT_CHECK", "Сумма скидки", 110).formatted(QStringLiteral("0.00"));
    discount.footer.kind = grid::FooterKind::Sum;
    DBGridEhRashodDocs->setColumns(
        {grid::column("ID", "Номер чека", 80), grid::column("NAME_PAY", "Вид оплаты", 120), grid::column("NAME_USER", "Пользователь", 120),
         grid::column("DT_CLOSED", "Когда закрыт", 110).formatted(QStringLiteral("dd.mm.yy hh:nn")), sum, discount, grid::column("NUM_KKM", "Номер ККМ", 100)});
    DBGridEhRashodTovars->setColumns(
        {grid::column("TRADE_NAME", "Наименование", 250), grid::column("FABR_NAME", "Производитель", 150), grid::column("QNT_SALE", "Кол-во", 60),
         grid::column("PRICE_SALE", "Цена", 70), grid::column("SUM_LINE", "Сумма", 80).formatted(QStringLiteral("0.00")),
         grid::column("DISCOUNT_PROC", "Скидка|Процент (%)", 70), grid::column("DISCOUNT_SUM", "Скидка|Сумма", 70).formatted(QStringLiteral("0.00")),
         grid::column("PRICE_WITH_DISCOUNT", "Цена со скидкой", 80),
         grid::column("SUM_WITH_DISCOUNT", "Сумма со скидкой", 90).formatted(QStringLiteral("0.00"))});
}

void TfrmDocs::applyRights(bool prihodView, bool prihodEdit, bool rashodView, bool rashodEdit)
{
    // A page without view rights is hidden in the tab bar but stays in it, so indexOf still finds
    // it.
    sPageControl1->setTabVisible(sPageControl1->indexOf(tsPrihodDocs), prihodView);
    sPageControl1->setTabVisible(sPageControl1->indexOf(tsRashodDocs), rashodView);
    // Without edit rights the grids open no editors; with them, a double click or the edit key
    // starts one.
    for (grid::DataGrid *g : {DBGridEhPrihodDocs, DBGridEhPrihodTovars})
        g->view()->setEditTriggers(prihodEdit ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed : QAbstractItemView::NoEditTriggers);
    for (grid::DataGrid *g : {DBGridEhRashodDocs, DBGridEhRashodTovars})
        g->view()->setEditTriggers(rashodEdit ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed : QAbstractItemView::NoEditTriggers);
}

// Example: with computerName "KASSA1" the incoming settings go to section "Prihod_KASSA1", so each
// computer keeps its own heights and filters.
QString TfrmDocs::prihodSection() const { return QStringLiteral("Prihod_") + links_.computerName; }

QString TfrmDocs::rashodSection() const { return QStringLiteral("Rashod_") + links_.computerName; }

QString TfrmDocs::stored(const QString &section, const QString &key, const QString &fallback) const
{
    // With no settings store linked, reads return the fallback and store drops the value.
    return links_.settingsStore ? links_.settingsStore->GetParam(section, key, fallback) : fallback;
}

void TfrmDocs::store(const QString &section, const QString &key, const QString &value) const
{
    if (links_.settingsStore)
        links_.settingsStore->SetParam(section, key, value);
}

void TfrmDocs::setUpReport()
{
    // Clearing first drops any datasets a receipt print left in the report before the journal's
    // own datasets are registered again.
    frxCheck->clearDatasets();
    frxCheck->setDataset(QStringLiteral("Приходные документы"), std::make_shared<DatasetReportRows>(SQLPrihodDocs));
    frxCheck->setDataset(QStringLiteral("Расходные документы"), std::make_shared<DatasetReportRows>(SQLRashodDocs));
    frxCheck->setDataset(kItemisedReceiptDataset, std::make_shared<DatasetReportRows>(SQLRashodTovars));
    // Variable requests from the report are answered by frxCheckGetValue.
    frxCheck->setVariableHandler([this](const QString &name, QVariant &value) { return frxCheckGetValue(name, value); });
}

void TfrmDocs::fillChoices()
{
    // This lambda refills a box. With withIds, column 0 becomes the item data and column 1 its
    // text; without, column 0 trimmed serves as both. keep selects the item whose data matches it,
    // and when none matches, the first item is selected.
    const auto fill = [this](QComboBox *box, const QString &sql, bool withIds, const QVariant &keep) {
        box->clear();
        // The query is read through the outgoing transaction, which FormShow starts before calling
        // this.
        fb::Statement select(db_, TrRashodDocs, sql);
        select.execute();
        while (select.next())
            box->addItem(select.value(withIds ? 1 : 0).toString().trimmed(), withIds ? select.value(0) : select.value(0).toString().trimmed());
        select.close();
        const int at = box->findData(keep);
        box->setCurrentIndex(at >= 0 ? at : 0);
    };
    // The stored choice, or the one shown when no settings store is linked.
    const auto choice = [this](QComboBox *box, const QString &section, const QString &key, const QString &fallback) {
        return stored(section, key, box->currentData().isValid() ? box->currentData().toString() : fallback);
    };
    // Example: on the first fill the boxes are empty, currentData is invalid, and the fallbacks
    // kAllDistribs or "-1" are passed to stored.
    fill(edtPrihodDistribList, docssql::prihodDistribList(), false, choice(edtPrihodDistribList, prihodSection(), kDistribKey, docssql::kAllDistribs));
    // User and payment choices are stored as text and converted to int before matching the item
    // data.
    fill(edtUserList, docssql::userList(), true, choice(edtUserList, rashodSection(), kUserKey, QStringLiteral("-1")).toInt());
    fill(edtTypePay, docssql::typeCheckList(), true, choice(edtTypePay, rashodSection(), kTypePayKey, QStringLiteral("-1")).toInt());
}

void TfrmDocs::FormShow()
{
    const bool layouts = gridLayoutsAvailable();
    if (layouts) {
        grid::showLayout(this, DBGridEhPrihodDocs, mnuConfigPrihodDocs);
        grid::showLayout(this, DBGridEhPrihodTovars, mnuConfigPrihodTovars);
    }
    BuildPrintMenu(this, mnuPrintPrihod, QStringLiteral("_Приходные"));
    // The transaction is started before the list opens; fillChoices below also reads through
    // TrRashodDocs, which is started a few lines later.
    TrPrihodDocs.ensureStarted();
    SQLPrihodDocs.open();
    // The read falls back to the current remembered height, and heightOf replaces any stored text
    // that is not a positive number with 250.
    prihodLines->setRememberedHeight(heightOf(stored(prihodSection(), kHeightKey, QString::number(prihodLines->rememberedHeight()))));
    // Each panel starts collapsed to its tab every time the form is shown.
    prihodLines->collapse();
    if (layouts) {
        grid::showLayout(this, DBGridEhRashodDocs, mnuConfigRashodDocs);
        grid::showLayout(this, DBGridEhRashodTovars, mnuConfigRashodTovars);
    }
    BuildPrintMenu(this, mnuPrintRashod, QStringLiteral("_Расходные"));
    TrRashodDocs.ensureStarted();
    SQLRashodDocs.open();
    rashodLines->setRememberedHeight(heightOf(stored(rashodSection(), kHeightKey, QString::number(rashodLines->rememberedHeight()))));
    rashodLines->collapse();
    // Choices are filled after both lists are open and before the first filter, which reads the
    // boxes' current data.
    fillChoices();
    SQLInOrders.open();
    SQLOutOrders.open();
    // creating_ is false by now, so this is the first query of the visible page.
    ApplyDocsFilters();
}

void TfrmDocs::FormHide()
{
    const bool layouts = gridLayoutsAvailable();
    if (layouts) {
        grid::hideLayout(this, DBGridEhPrihodDocs);
        grid::hideLayout(this, DBGridEhPrihodTovars);
    }
    // The incoming transaction is committed with its context kept before the settings are written.
    if (TrPrihodDocs.isActive())
        TrPrihodDocs.commitRetaining();
    store(prihodSection(), kHeightKey, QString::number(prihodLines->rememberedHeight()));
    store(prihodSection(), kDistribKey, edtPrihodDistribList->currentData().toString());
    store(rashodSection(), kHeightKey, QString::number(rashodLines->rememberedHeight()));
    // An empty selection is stored as -1, the same default that fillChoices uses.
    store(rashodSection(), kUserKey, QString::number(edtUserList->currentData().isValid() ? edtUserList->currentData().toInt() : -1));
    store(rashodSection(), kTypePayKey, QString::number(edtTypePay->currentData().isValid() ? edtTypePay->currentData().toInt() : -1));
    if (layouts) {
        grid::hideLayout(this, DBGridEhRashodDocs);
        grid::hideLayout(this, DBGridEhRashodTovars);
    }
    // Pending order-grid edits are written before the outgoing transaction is committed.
    postOrders();
    if (TrRashodDocs.isActive())
        TrRashodDocs.commitRetaining();
}

void TfrmDocs::postOrders()
{
    postPendingEdit(DBGridEh1);
    postPendingEdit(DBGridEh2);
}

bool TfrmDocs::frxCheckGetValue(const QString &name, QVariant &value) const
{
    static const QStringList answered = {QStringLiteral("Наименование организации"), QStringLiteral("Адрес аптеки"), QStringLiteral("Телефоны организации"),
                                         QStringLiteral("ИНН организации"),          QStringLiteral("Фармацевт"),    QStringLiteral("Номер товарного чека")};
    // Any other name returns false and is not answered here.
    if (!answered.contains(name))
        return false;
    // The values come from itemisedValues: the receipt header from the settings plus the current
    // receipt row.
    return itemisedReceiptVariable(itemisedValues(), name, value);
}

ReceiptSettings TfrmDocs::receiptSettings() const { return links_.settings ? links_.settings() : ReceiptSettings{}; }

// With no connection, the return journal path is computed from an empty database name.
PrintedJournal TfrmDocs::returnJournal() const { return PrintedJournal(PrintedJournal::returnPathFor(db_.isConnected() ? db_.options().database : QString())); }

ItemisedReceiptValues TfrmDocs::itemisedValues() const
{
    ItemisedReceiptValues values = itemisedReceiptHeader(receiptSettings());
    const int row = currentRow(DBGridEhRashodDocs);
    // The receipt id and user are filled only when the list is open and the current row is in
    // range; otherwise only the header from the settings is filled.
    if (SQLRashodDocs.isOpen() && row >= 0 && row < SQLRashodDocs.rowCount()) {
        values.checkId = SQLRashodDocs.value(row, QStringLiteral("ID")).toInt();
        values.userName = SQLRashodDocs.value(row, QStringLiteral("NAME_USER")).toString().trimmed();
    }
    return values;
}

void TfrmDocs::sSpeedButton1Click()
{
    // The print gets its own row source over the sold lines shown for the current receipt.
    desk::printItemisedReceipt(*frxCheck, receiptSettings(), std::make_shared<DatasetReportRows>(SQLRashodTovars), itemisedValues(), this);
    // The journal's own datasets and variables for the print menus again.
    setUpReport();
}

void TfrmDocs::setFilterClose(QTabWidget *bar, int page, bool shown)
{
    // tabButton gives null for a page without a close button, and then the call does nothing.
    if (QWidget *button = bar->tabBar()->tabButton(page, QTabBar::RightSide))
        button->setVisible(shown);
}

void TfrmDocs::ApplyDocsFilters()
{
    if (creating_)
        return;
    // Only the page on screen is refiltered, and only once FormShow has opened its list; the other
    // page refilters when its tab is chosen.
    if (sPageControl1->currentWidget() == tsPrihodDocs && SQLPrihodDocs.isOpen()) {
        const docssql::PrihodFilter filter{dateOf(edtPrihodFrom), dateOf(edtPrihodTo),
                                           edtPrihodDistribList->currentData().isValid() ? edtPrihodDistribList->currentData().toString()
                                                                                         : docssql::kAllDistribs};
        // The returned marks say which filters are active, and each mark shows or hides its page's
        // close button; "Загрузка" at index 2 is never given one.
        const docssql::FilterMarks marks = docssql::applyPrihodFilter(SQLPrihodDocs, filter);
        setFilterClose(sPrihodDocFilter, 0, marks.dates);
        setFilterClose(sPrihodDocFilter, 1, marks.second);
        SQLPrihodDocs.reopen();
        // After reopening, the first row is made current and the lines are reloaded directly, so
        // the lines list follows the new first document.
        DBGridEhPrihodDocs->setCurrentRow(0);
        prihodScrolled();
    }
    if (sPageControl1->currentWidget() == tsRashodDocs && SQLRashodDocs.isOpen()) {
        const docssql::RashodFilter filter{dateOf(edtRashodFrom), dateOf(edtRashodTo),
                                           edtUserList->currentData().isValid() ? edtUserList->currentData().toInt() : -1,
                                           edtTypePay->currentData().isValid() ? edtTypePay->currentData().toInt() : -1};
        // A blank date reaches the filter as an invalid QDate, and an empty box as -1; the three
        // marks cover the date, user and payment pages.
        const docssql::FilterMarks marks = docssql::applyRashodFilter(SQLRashodDocs, filter);
        setFilterClose(sRashodDocFilter, 0, marks.dates);
        setFilterClose(sRashodDocFilter, 1, marks.second);
        setFilterClose(sRashodDocFilter, 2, marks.third);
        SQLRashodDocs.reopen();
        DBGridEhRashodDocs->setCurrentRow(0);
        rashodScrolled();
    }
}

void TfrmDocs::filterPageClosed(QTabWidget *bar, int page)
{
    if (bar == sPrihodDocFilter) {
        if (page == 0) {
            // Closing the incoming period page sets both dates back to today, not to blank; the
            // start date's dateChanged may refilter once before the call at the end.
            edtPrihodFrom->setDate(QDate::currentDate());
            edtPrihodTo->setDate(QDate::currentDate());
        } else if (page == 1) {
            // When the all-suppliers item is missing, findData returns -1 and the selection is
            // cleared; ApplyDocsFilters then falls back to kAllDistribs anyway.
            edtPrihodDistribList->setCurrentIndex(edtPrihodDistribList->findData(docssql::kAllDistribs));
        }
    } else {
        // Signals are blocked so that blanking both dates does not refilter twice before the
        // single call at the end.
        const QSignalBlocker fromBlocker(edtRashodFrom), toBlocker(edtRashodTo);
        if (page == 0) {
            edtRashodFrom->setDate(kNoDate);
            edtRashodTo->setDate(kNoDate);
        } else if (page == 1) {
            // As with the supplier, a missing -1 item clears the box, and the filter still
            // receives -1.
            edtUserList->setCurrentIndex(edtUserList->findData(-1));
        } else if (page == 2) {
            edtTypePay->setCurrentIndex(edtTypePay->findData(-1));
        }
    }
    ApplyDocsFilters();
}

// Callers check this row against 0 and the list's row count before using it.
int TfrmDocs::currentRow(grid::DataGrid *grid) const { return grid->currentSourceRow(); }

int TfrmDocs::currentId(grid::DataGrid *grid, fb::Dataset &list) const
{
    const int row = currentRow(grid);
    // With no valid current row the id is 0.
    return row >= 0 && row < list.rowCount() ? list.value(row, QStringLiteral("ID")).toInt() : 0;
}

void TfrmDocs::prihodScrolled()
{
    // The lines list is bound to the current document's ID and reopened; with no current document
    // it gets ID 0.
    SQLPrihodTovars.setParam(QStringLiteral("ID"), currentId(DBGridEhPrihodDocs, SQLPrihodDocs));
    SQLPrihodTovars.reopen();
}

void TfrmDocs::rashodScrolled()
{
    SQLRashodTovars.setParam(QStringLiteral("ID"), currentId(DBGridEhRashodDocs, SQLRashodDocs));
    SQLRashodTovars.reopen();
}

bool TfrmDocs::confirmDeletion()
{
    // Only an explicit Yes counts; any other button means no.
    return ui::showMessage(QStringLiteral("Подтверждение"), QStringLiteral("Удалить документ?"), ui::Icon::Question, ui::buttons::YesNo) == ui::Button::Yes;
}

void TfrmDocs::btnReturnClick()
{
    const int row = currentRow(DBGridEhRashodDocs);
    if (row < 0 || row >= SQLRashodDocs.rowCount())
        return;
    const int id = SQLRashodDocs.value(row, QStringLiteral("ID")).toInt();
    // The receipt total is converted to kopecks for the question text.
    const Kopecks sum = kopecksOf(SQLRashodDocs.value(row, QStringLiteral("SUM_WITH_DISCOUNT")));
    const QString caption = QStringLiteral("Вопрос");
    // A return needs "Да", then "Нет"; a box closed without an answer returns nothing.
    if (ui::askYesNo(caption, returnQuestionText(id, sum), ui::Button::NoButton) != true
        || ui::askYesNo(caption, QStringLiteral("Возможно документ требуется оставить?"), ui::Button::NoButton) != false || !settleRecordedReturn()) {
        // Every refusal still refilters, so the list shows any return that settleRecordedReturn
        // recovered.
        ApplyDocsFilters();
        return;
    }
    TrRashodDocs.commitRetaining(); // the return locks the row in a transaction of its own
    // The return gets refunded_ and the return journal path for this database.
    ReceiptReturn doReturn(db_, refunded_, returnJournal());
    const ReturnResult result = doReturn.run(id, receiptSettings(), links_.registers);
    const QString text = returnResultText(result, id);
    if (!text.isEmpty()) {
        // Register off, no register number and receipt not closed are shown as notices; any other
        // non-empty text is shown as an error.
        const bool notice = result.kind == ReturnResult::RegisterOff || result.kind == ReturnResult::NoRegisterNumber || result.kind == ReturnResult::NotClosed;
        ui::showMessage(notice ? QStringLiteral("Сообщение") : QStringLiteral("Ошибка"), text, notice ? ui::Icon::Information : ui::Icon::Error);
    }
    // The list is refiltered whatever the result.
    ApplyDocsFilters();
    // The recount and the held receipts view run only after a completed return.
    if (result.kind != ReturnResult::Returned)
        return;
    if (links_.recount)
        links_.recount();
    if (links_.showHeldReceipts)
        links_.showHeldReceipts();
}

bool TfrmDocs::settleRecordedReturn()
{
    // A return left undecided at the start keeps the journal; its question comes again
    // before another return may take the journal's place.
    if (refunded_.hasEntry() || !receipt::holdsAnother(returnJournal(), db_.options().database))
        return true;
    // Recovery resolves the recorded return; the new return goes ahead only if holdsAnother
    // reports false afterwards.
    recoverReturns();
    return !receipt::holdsAnother(returnJournal(), db_.options().database);
}

void TfrmDocs::recoverReturns()
{
    PrintedJournal journal = returnJournal();
    ReturnRecovery recovery(db_, journal);
    ReturnRecovery::Report report;
    try {
        report = recovery.completeRecordedReturn();
        // An unconfirmed return depends on the register: its last document is read and shown in
        // the question, and the user's answer decides the recorded return.
        if (report.kind == ReturnRecovery::Report::Unconfirmed) {
            const RegisterState device = receipt::readRegisterState(receiptSettings(), links_.registers);
            report = recovery.decideUnconfirmed(ui::askYesNo(QStringLiteral("Вопрос"), receipt::returnQuestionText(report.receipt, device.lastDocument)));
        }
    } catch (const fb::Error &error) {
        report.kind = ReturnRecovery::Report::Failed;
        report.error = error.message();
    }
    // refunded_ is cleared whatever the outcome, a failure included.
    refunded_.forget();
    // Report kinds other than the three below end without a message.
    if (report.kind == ReturnRecovery::Report::ClosedPrinted)
        ui::showMessage(QStringLiteral("Информация"), receipt::returnRecoveredText(report.receipt), ui::Icon::Information);
    else if (report.kind == ReturnRecovery::Report::Failed)
        ui::showMessage(QStringLiteral("Ошибка"), report.error, ui::Icon::Error);
    else if (report.kind == ReturnRecovery::Report::ClosedElsewhere)
        ui::showMessage(QStringLiteral("Внимание"), receipt::returnClosedElsewhereText(report.receipt, report.elsewhere), ui::Icon::Warning);
}

void TfrmDocs::MenuItem1Click()
{
    // Deleting needs a linked permission check that answers true; when no check is linked, the
    // delete is blocked.
    if (!links_.canEditRashod || !links_.canEditRashod())
        return;
    const int row = currentRow(DBGridEhRashodDocs);
    if (row < 0 || row >= SQLRashodDocs.rowCount() || !confirmDeletion())
        return;
    const int id = SQLRashodDocs.value(row, QStringLiteral("ID")).toInt();
    // A refused delete shows the text from markedElsewhereText, or the generic text when that is
    // empty, then reloads the list and its lines.
    if (!SQLRashodDocs.deleteRow(row)) {
        const QString marked = receipt::markedElsewhereText(db_, id);
        ui::showMessage(QStringLiteral("Ошибка"),
                        marked.isEmpty() ? QStringLiteral("Документ не удален: он уже изменен или удален на другом рабочем месте.") : marked,
                        ui::Icon::Warning);
        SQLRashodDocs.reopen();
        rashodScrolled();
        return;
    }
    // After a successful delete the stock is recounted, then the lines follow the new current row.
    if (links_.recount)
        links_.recount();
    rashodScrolled();
}

void TfrmDocs::N1Click()
{
    // As with receipts, an unlinked or refusing permission check stops the delete.
    if (!links_.canEditPrihod || !links_.canEditPrihod())
        return;
    const int row = currentRow(DBGridEhPrihodDocs);
    if (row < 0 || row >= SQLPrihodDocs.rowCount() || !confirmDeletion())
        return;
    const int id = SQLPrihodDocs.value(row, QStringLiteral("ID")).toInt();
    bool deleted = false;
    try {
        SQLPrihodDocs.deleteRow(row);
        deleted = true;
    } catch (const fb::Error &) {
        // Sold lines refer to its stock lines: they are pointed elsewhere first.
        TrPrihodDocs.commitRetaining();
        // The dialog gets the document id through Tag and the recount and stock-line links, and
        // FormShow prepares it before it runs modally.
        TfrmPosToChangeToDelete dialog(db_, this);
        dialog.Tag = id;
        dialog.recount = links_.recount;
        dialog.pickStockLine = links_.pickStockLine;
        dialog.FormShow();
        ui::runModal(dialog);
    }
    // Only a direct delete recounts here; after the dialog path, deleted stays false.
    if (deleted && links_.recount)
        links_.recount();
    // The list is reloaded in both cases, with the first row made current and its lines reloaded.
    SQLPrihodDocs.reopen();
    DBGridEhPrihodDocs->setCurrentRow(0);
    prihodScrolled();
}

void TfrmDocs::btnLoadPrihodNaklClick()
{
    // The list is refiltered only when a new document id came back.
    if (desk::loadManualInvoice(db_, this))
        ApplyDocsFilters();
}
