/*
 * Shows the held receipts: a top grid of held receipts and, below it, a collapsible tab with the
 * lines of the current one. Both queries run in one transaction. Moving in the top grid reopens
 * the lines only when the receipt id changes, and enables the two buttons according to the links
 * the main window supplies. "В чек" first holds the cashier's open receipt, then recalls the
 * chosen one in the database and hands it to the receipt screen. "В накладную" passes the id to
 * the invoice screen. The height of the open lines panel is kept in the splitter's "Tag" property
 * and saved per computer when the form hides.
 */
#include "workplace/reserved/UFormReserved.h"

#include "workplace/shared/IInvoiceHandOff.h"
#include "workplace/shared/IReceiptRecall.h"
#include "data/receipt/HeldReceipts.h"
#include "data/receipt/PrintMark.h"
#include "data/settings/SettingsStore.h"
#include "data/ui/grid/GridLayouts.h"
#include "platform/db/Attachment.h"
#include "platform/db/Error.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridView.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/NamedWidget.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The default height applies when the stored value is missing, not a number, or not positive.
const QString kHeightKey = QStringLiteral("Высота списка товаров");
constexpr int kDefaultHeight = 250;
}

TfrmReserved::TfrmReserved(fb::Attachment &db, QWidget *parent)
    : TWorkForm(parent), TrReservedDocs(db), SQLReservedDocs(db, TrReservedDocs), SQLReservedTovars(db, TrReservedDocs), db_(db), docsModel_(&SQLReservedDocs),
      linesModel_(&SQLReservedTovars)
{
    setObjectName(QStringLiteral("frmReserved"));
    setWindowTitle(QStringLiteral("Отложенные чеки"));
    SQLReservedDocs.setSelectSql(QString::fromUtf8(heldreceipts::kReservedDocs));
    SQLReservedTovars.setSelectSql(QString::fromUtf8(heldreceipts::kReservedTovars));

    const QString money = QStringLiteral("0.00");
    DBGridEh1 = ui::named<grid::DataGrid>("DBGridEh1", this);
    DBGridEh1->setModel(&docsModel_);
    DBGridEh1->setColumns({grid::column("ID", "Номер чека", 80), grid::column("NAME_USER", "Пользователь", 200), grid::column("DT_RESERVATION", "Отложен", 140),
                           grid::column("SUM_WITH_DISCOUNT", "Сумма чека", 90).formatted(money)});
    DBGridEh1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh2 = ui::named<grid::DataGrid>("DBGridEh2", this);
    DBGridEh2->setModel(&linesModel_);
    DBGridEh2->setColumns({grid::column("TRADE_NAME", "Наименование", 250), grid::column("FABR_NAME", "Производитель", 150),
                           grid::column("QNT_SALE", "Кол-во", 60), grid::column("PRICE_SALE", "Цена", 70).formatted(money),
                           grid::column("SUM_LINE", "Сумма", 70).formatted(money), grid::column("DISCOUNT_PROC", "Скидка|Процент (%)", 85),
                           grid::column("DISCOUNT_SUM", "Скидка|Сумма", 60).formatted(money),
                           grid::column("PRICE_WITH_DISCOUNT", "Цена со скидкой", 70).formatted(money),
                           grid::column("SUM_WITH_DISCOUNT", "Сумма со скидкой", 70).formatted(money)});
    mnuConfig = ui::named<QMenu>("mnuConfig", this);
    mnuConfigLines = ui::named<QMenu>("mnuConfigLines", this);

    sPageControl2 = ui::named<QTabWidget>("sPageControl2", this);
    sPageControl2->addTab(DBGridEh2, QStringLiteral("Данные о товарах"));
    // Closing the tab does not remove it: tabCloseRequested collapses the lines panel, and a left
    // click on the tab bar opens it again.
    sPageControl2->setTabsClosable(true);
    sPageControl2->tabBar()->installEventFilter(this);
    sPageControl2->installEventFilter(this); // resizes of the open panel are its height
    sSplitter1 = ui::named<QSplitter>("sSplitter1", Qt::Vertical, this);
    sSplitter1->addWidget(DBGridEh1);
    sSplitter1->addWidget(sPageControl2);
    // The splitter never hides a child by itself. Collapsing is done by hiding the lines grid and
    // capping the tab widget's height.
    sSplitter1->setChildrenCollapsible(false);
    sSplitter1->setStretchFactor(0, 1);
    sSplitter1->setProperty("Tag", kDefaultHeight);

    btnToCheck = ui::named<QPushButton>("btnToCheck", QStringLiteral("В чек"), this);
    btnToNaklad = ui::named<QPushButton>("btnToNaklad", QStringLiteral("В накладную"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnToCheck);
    buttons->addWidget(btnToNaklad);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(sSplitter1, 1);

    connect(btnToCheck, &QPushButton::clicked, this, ui::guard([this] { btnToCheckClick(); }));
    connect(btnToNaklad, &QPushButton::clicked, this, ui::guard([this] { btnToNakladClick(); }));
    connect(DBGridEh1->view(), &QAbstractItemView::doubleClicked, this, ui::guard([this] { DBGridEh1DblClick(); }));
    connect(DBGridEh1, &grid::DataGrid::currentRowChanged, this, ui::guard([this] { SQLReservedDocsAfterScroll(); }));
    connect(sPageControl2, &QTabWidget::tabCloseRequested, this, ui::guard([this] { collapseLines(); }));
    connect(sSplitter1, &QSplitter::splitterMoved, this, ui::guard([this] {
                // A drag while the panel is collapsed is ignored, so the remembered open height
                // survives.
                if (!linesCollapsed())
                    storeLinesHeight(sPageControl2->height());
            }));
    // Nothing is open yet, so currentId is 0: both buttons start disabled and no lines query runs.
    SQLReservedDocsAfterScroll();
}

TfrmReserved::~TfrmReserved() = default;

QString TfrmReserved::settingsSection() const { return QStringLiteral("Reserved_") + links_.computerName; }

void TfrmReserved::FormShow()
{
    openList();
    if (gridLayoutsAvailable()) {
        grid::showLayout(this, DBGridEh1, mnuConfig);
        grid::showLayout(this, DBGridEh2, mnuConfigLines);
    }
    bool ok = false;
    // Without a settings store, ok stays false, so the next line also falls back to 250. A stored
    // "0", "-5" or "abc" gives 250 as well.
    const int height = links_.settings ? links_.settings->GetParam(settingsSection(), kHeightKey, QString::number(kDefaultHeight)).toInt(&ok) : kDefaultHeight;
    sSplitter1->setProperty("Tag", ok && height > 0 ? height : kDefaultHeight);
    // The form always appears with the lines collapsed. The stored height is used when the tab is
    // clicked.
    collapseLines();
}

void TfrmReserved::FormHide()
{
    if (links_.settings)
        links_.settings->SetParam(settingsSection(), kHeightKey, QString::number(sSplitter1->property("Tag").toInt()));
    if (gridLayoutsAvailable()) {
        grid::hideLayout(this, DBGridEh1);
        grid::hideLayout(this, DBGridEh2);
    }
    // A Firebird commit retaining ends the read work while the datasets stay open.
    if (TrReservedDocs.isActive())
        TrReservedDocs.commitRetaining();
}

void TfrmReserved::refresh() { openList(); }

void TfrmReserved::openList()
{
    // The current id is kept so the reopened list returns to the same receipt if it is still
    // there. Otherwise the first row is selected, or none when the list is empty.
    const int keep = currentId();
    TrReservedDocs.ensureStarted();
    // 0 when there is no receipt screen or no receipt is open on it.
    SQLReservedDocs.setParam(QStringLiteral("CUR_CHECK"), links_.receipt ? links_.receipt->openReceiptId() : 0);
    const auto [ownName, ownValue] = receipt::ownMarkParam(receipt::OwnMarks::OfInstance, receipt::thisWorkstation(db_.options().database));
    SQLReservedDocs.setParam(ownName, ownValue);
    SQLReservedDocs.open();
    if (links_.showCount)
        links_.showCount(SQLReservedDocs.rowCount());
    const int back = keep > 0 ? SQLReservedDocs.find(QStringLiteral("ID"), keep) : -1;
    DBGridEh1->setCurrentRow(back >= 0 ? back : (SQLReservedDocs.rowCount() > 0 ? 0 : -1));
    // An id is never -1, so this forces the lines to reopen even when the same receipt stays
    // current in the reopened list.
    shownId_ = -1;
    SQLReservedDocsAfterScroll();
}

int TfrmReserved::currentId() const
{
    if (!SQLReservedDocs.isOpen())
        return 0;
    const int row = DBGridEh1->currentSourceRow();
    // Any row outside the dataset gives 0, the same as a closed list.
    return row >= 0 && row < SQLReservedDocs.rowCount() ? SQLReservedDocs.value(row, QStringLiteral("ID")).toInt() : 0;
}

void TfrmReserved::SQLReservedDocsAfterScroll()
{
    const bool any = currentId() > 0;
    // Each button needs a current receipt. "В чек" also needs the receipt tab visible; "В
    // накладную" needs the invoice tab visible or the right to view invoices. An unset link counts
    // as false.
    btnToCheck->setEnabled(any && links_.receiptTabVisible && links_.receiptTabVisible());
    btnToNaklad->setEnabled(any && ((links_.invoiceTabVisible && links_.invoiceTabVisible()) || (links_.canViewInvoices && links_.canViewInvoices())));
    const int id = currentId();
    // A current row with no valid id still opens the lines query, with ID 0.
    if (id == shownId_ || !SQLReservedDocs.isOpen())
        return;
    shownId_ = id;
    SQLReservedTovars.setParam(QStringLiteral("ID"), id);
    SQLReservedTovars.open();
}

void TfrmReserved::DBGridEh1DblClick()
{
    // A double click prefers the receipt, then the invoice. With both buttons disabled it does
    // nothing.
    if (btnToCheck->isEnabled())
        btnToCheck->click();
    else if (btnToNaklad->isEnabled())
        btnToNaklad->click();
}

void TfrmReserved::btnToCheckClick()
{
    const int id = currentId();
    // The mark is checked before the cashier's own receipt is held, so a refused receipt does not
    // put the cashier's one aside. refusedAsMarked has already shown its message and reloaded the
    // list.
    if (id <= 0 || !btnToCheck->isEnabled() || !links_.receipt || refusedAsMarked(id))
        return;
    // The cashier's own receipt is held first; one that cannot be held stays there.
    if (!links_.receipt->btnReservedClick())
        return;
    if (!heldreceipts::recallReceipt(db_, id)) {
        // The mark is checked again: a mark set elsewhere in the meantime gets its own message.
        // Otherwise the general refusal is shown. Either way the list is reloaded, and the
        // cashier's receipt stays held.
        if (!refusedAsMarked(id)) {
            ui::showMessage(QStringLiteral("Внимание"), heldreceipts::recallRefusedText(id), ui::Icon::Warning);
            openList();
        }
        return;
    }
    // The list's transaction is committed before the receipt screen takes over. Afterwards the
    // exchange timer runs and the list is reopened.
    TrReservedDocs.commitRetaining();
    if (links_.toReceiptTab)
        links_.toReceiptTab();
    links_.receipt->takeRecalledReceipt(id);
    if (links_.runExchangeTimer)
        links_.runExchangeTimer();
    openList();
}

bool TfrmReserved::refusedAsMarked(int id)
{
    // An empty text lets the caller go on. Any other text is shown, the list is reloaded, and the
    // caller stops.
    const QString marked = receipt::markedElsewhereText(db_, id);
    if (marked.isEmpty())
        return false;
    ui::showMessage(QStringLiteral("Внимание"), marked, ui::Icon::Warning);
    openList();
    return true;
}

void TfrmReserved::btnToNakladClick()
{
    const int id = currentId();
    // Only the id is handed over; without an invoice hand-off nothing happens.
    if (id <= 0 || !btnToNaklad->isEnabled() || refusedAsMarked(id))
        return;
    if (links_.invoiceHandOff)
        links_.invoiceHandOff->receiveDocument(id);
}

int TfrmReserved::collapsedHeight() const { return sPageControl2->tabBar()->sizeHint().height(); }

bool TfrmReserved::linesCollapsed() const { return collapsed_; }

// The stored height is never below the tab bar: a drag to 10 px with a 30 px tab bar stores 30.
void TfrmReserved::storeLinesHeight(int height) { sSplitter1->setProperty("Tag", std::max(height, collapsedHeight())); }

void TfrmReserved::collapseLines()
{
    // Without its grid the panel shrinks to its tab.
    collapsed_ = true;
    DBGridEh2->hide();
    sPageControl2->setMaximumHeight(collapsedHeight());
    // Keeps at least 1 px for the top grid before the splitter has its real size: a height of 0
    // with a 30 px tab bar gives sizes {1, 30}.
    const int total = std::max(sSplitter1->height(), collapsedHeight() + 1);
    sSplitter1->setSizes({total - collapsedHeight(), collapsedHeight()});
}

void TfrmReserved::expandLines()
{
    collapsed_ = false;
    // The cap is lifted first; otherwise setSizes would be held to the tab bar's height.
    sPageControl2->setMaximumHeight(QWIDGETSIZE_MAX);
    DBGridEh2->show();
    const int height = sSplitter1->property("Tag").toInt();
    const int total = std::max(sSplitter1->height(), height + 1);
    // A 600 px splitter with a stored 250 gives {350, 250}. A 200 px splitter gives a total of
    // 251, so {1, 250}.
    sSplitter1->setSizes({std::max(1, total - height), height});
}

bool TfrmReserved::eventFilter(QObject *watched, QEvent *event)
{
    // A left release on the tab bar opens the panel only when it is collapsed. Clicking an open
    // panel does nothing here.
    if (watched == sPageControl2->tabBar() && event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
        && linesCollapsed()) {
        ui::guarded([this] { expandLines(); });
    } else if (watched == sPageControl2 && event->type() == QEvent::Resize && !linesCollapsed() && sPageControl2->isVisible()) {
        // Window resizes also update the stored height while the panel is open and visible. The
        // event still passes on to the base filter.
        storeLinesHeight(sPageControl2->height());
    }
    return TWorkForm::eventFilter(watched, event);
}
