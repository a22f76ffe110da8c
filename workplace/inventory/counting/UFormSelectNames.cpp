/*
 * A name-search dialog over the local trade-name or maker table, with a second tab that searches
 * the full catalogue for trade names. Typing restarts a single-shot timer. Its timeout, Enter in
 * the edit, or showing the dialog runs searchLocal, which fills local_ and the local grid.
 * Switching to the server tab fills server_ from the injected serverSearch callback. confirm takes
 * the current row of the visible tab's grid and reads the matching list into PickedName and
 * PickedServerId. Programmatic tab switches are wrapped in QSignalBlocker so they never reach
 * pageChanged and start a server search.
 */
#include "workplace/inventory/counting/UFormSelectNames.h"
#include "data/inventory/counting/SheetFilter.h"
#include "data/stock/StockSearch.h"
#include "platform/db/Statement.h"
#include "platform/ui/HandlerGuard.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Builds the one-column, read-only, single-row-selection grid used by both tabs.
QTableWidget *nameGrid(QWidget *parent, const QString &name)
{
    auto *grid = new QTableWidget(parent);
    grid->setObjectName(name);
    grid->setColumnCount(1);
    grid->setHorizontalHeaderLabels({QStringLiteral("Наименование")});
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->hide();
    return grid;
}

// Row i shows names[i].name, so a grid row index is also an index into the list that confirm
// reads. The first row becomes current so OK or Enter picks it without a click; an empty list
// leaves no current row.
void fill(QTableWidget *grid, const QList<webservice::ServerName> &names)
{
    grid->setRowCount(int(names.size()));
    for (int i = 0; i < names.size(); ++i)
        grid->setItem(i, 0, new QTableWidgetItem(names[i].name));
    if (!names.isEmpty())
        grid->setCurrentCell(0, 0);
}

// The page is created without a parent; addTab reparents it into the tab widget.
QWidget *page(QTableWidget *grid)
{
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(grid);
    return w;
}

}

TfrmFind::TfrmFind(fb::Attachment &db, fb::Transaction &tr, QWidget *parent, ServerSearch serverSearch)
    : QDialog(parent), edtFind(new QLineEdit(this)), db_(db), tr_(tr), serverSearch_(std::move(serverSearch)), sPageControl1(new QTabWidget(this)),
      gridLocal(nameGrid(this, QStringLiteral("gridLocal"))), gridServer(nameGrid(this, QStringLiteral("gridServer"))),
      btnOk(new QPushButton(QStringLiteral("Добавить"), this)), Timer1(new QTimer(this))
{
    setObjectName(QStringLiteral("frmFind"));
    setWindowTitle(QStringLiteral("Поиск"));
    edtFind->setObjectName(QStringLiteral("edtFind"));
    sPageControl1->setObjectName(QStringLiteral("sPageControl1"));
    tsLocal = page(gridLocal);
    tsLocal->setObjectName(QStringLiteral("tsLocal"));
    tsServer = page(gridServer);
    tsServer->setObjectName(QStringLiteral("tsServer"));
    sPageControl1->addTab(tsLocal, QStringLiteral("В локальной базе данных"));
    sPageControl1->addTab(tsServer, QStringLiteral("В полной базе данных"));
    btnOk->setObjectName(QStringLiteral("btnOk"));
    auto *btnCancel = new QPushButton(QStringLiteral("Отменить добавление"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The timer restarts on every keystroke, so the search runs 5 seconds after the last edit
    // rather than once per key.
    Timer1->setInterval(5000);
    Timer1->setSingleShot(true);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Поиск"), this));
    top->addWidget(edtFind, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnOk);
    bottom->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(sPageControl1, 1);
    layout->addLayout(bottom);
    resize(500, 400);

    connect(edtFind, &QLineEdit::textChanged, this, ui::guard([this] { Timer1->start(); }));
    connect(Timer1, &QTimer::timeout, this, ui::guard([this] { searchLocal(); }));
    // This handler needs the tab index, so the guard is applied inside the lambda with
    // ui::guarded.
    connect(sPageControl1, &QTabWidget::currentChanged, this, [this](int index) { ui::guarded([&] { pageChanged(index); }); });
    connect(btnOk, &QPushButton::clicked, this, ui::guard([this] { confirm(); }));
    connect(btnCancel, &QPushButton::clicked, this, ui::guard([this] { reject(); }));
    // A double-click goes through btnOk so it follows the same confirm path as the button.
    connect(gridLocal, &QTableWidget::cellDoubleClicked, this, ui::guard([this] { btnOk->click(); }));
    connect(gridServer, &QTableWidget::cellDoubleClicked, this, ui::guard([this] { btnOk->click(); }));
    // The filter makes focusing the edit return to the local tab and makes Enter search at once.
    edtFind->installEventFilter(this);
}

void TfrmFind::searchLocal()
{
    // Stopping the timer keeps a pending timeout from repeating a search that Enter or showing has
    // just run.
    Timer1->stop();
    // Only PickManufacturers chooses the table; PickTradeNames is not read here.
    const bool makers = PickManufacturers;
    const QString table = makers ? QStringLiteral("TBL_FABR_NAME") : QStringLiteral("TBL_TRADE_NAME");
    const QString column = makers ? QStringLiteral("FABR_NAME") : QStringLiteral("TRADE_NAME");
    const QStringList words = counting::sheetFilterWords(edtFind->text());
    // "where 1 = 1" lets every word clause start with " and". With no words the query returns the
    // whole table in name order.
    QString sql = QStringLiteral("select SERVER_ID, %1 as NAME from %2 where 1 = 1").arg(column, table);
    // Each word adds an AND-ed, case-insensitive LIKE with its own parameter, so every word must
    // match. Two words give :W0 and :W1. A backslash is declared as the LIKE escape character.
    for (int i = 0; i < words.size(); ++i)
        sql += QStringLiteral(" and lower(%1) like cast(:W%2 as varchar(1000)) escape '\\'").arg(column).arg(i);
    sql += QStringLiteral(" order by lower(%1)").arg(column);
    fb::Statement select(db_, tr_, sql);
    for (int i = 0; i < words.size(); ++i)
        select.setParam(QStringLiteral("W%1").arg(i), stock::containsLikePattern(words[i]));
    select.execute();
    // local_ is rebuilt from scratch so it stays parallel to the grid rows.
    local_.clear();
    while (select.next())
        local_.append({select.value(0).toInt(), select.value(1).toString()});
    select.close();
    fill(gridLocal, local_);
    gridLocal->setFocus();
}

void TfrmFind::pageChanged(int index)
{
    if (index == sPageControl1->indexOf(tsServer)) {
        const QString text = edtFind->text().trimmed();
        // Makers have no server search, and text of six characters or fewer after trimming is not
        // sent. A 5-letter text snaps back to the local tab; a 7-letter one is searched. The
        // blocker keeps this switch back from re-entering pageChanged.
        if (PickManufacturers || text.size() <= 6) {
            const QSignalBlocker block(sPageControl1);
            sPageControl1->setCurrentWidget(tsLocal);
            return;
        }
        // server_ is replaced on every switch to the server tab, so each switch runs a new query.
        server_ = serverSearch_(text);
        fill(gridServer, server_);
        gridServer->setFocus();
    } else {
        gridLocal->setFocus();
    }
}

void TfrmFind::confirm()
{
    const bool onServer = sPageControl1->currentWidget() == tsServer;
    // The list follows the visible tab, so the row index of that tab's grid indexes the matching
    // list.
    const QList<webservice::ServerName> &list = onServer ? server_ : local_;
    const int row = (onServer ? gridServer : gridLocal)->currentRow();
    // The pick is cleared first, so with no current row the dialog still accepts but with an empty
    // name and id 0.
    PickedName.clear();
    PickedServerId = 0;
    if (row >= 0 && row < list.size()) {
        PickedName = list[row].name;
        PickedServerId = list[row].serverId;
    }
    accept();
}

void TfrmFind::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    {
        // Each showing opens on the local tab without triggering pageChanged.
        const QSignalBlocker block(sPageControl1);
        sPageControl1->setCurrentWidget(tsLocal);
    }
    sPageControl1->setTabEnabled(sPageControl1->indexOf(tsServer), !PickManufacturers);
    // The text kept from the last showing is searched again; selectAll lets new typing replace it.
    ui::guarded([this] { searchLocal(); });
    edtFind->setFocus();
    edtFind->selectAll();
}

void TfrmFind::hideEvent(QHideEvent *event)
{
    // Stopping the timer keeps a pending timeout from searching while the dialog is hidden.
    Timer1->stop();
    QDialog::hideEvent(event);
}

bool TfrmFind::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtFind && event->type() == QEvent::FocusIn) {
        const QSignalBlocker block(sPageControl1);
        sPageControl1->setCurrentWidget(tsLocal);
    }
    if (watched == edtFind && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ui::guarded([this] { searchLocal(); });
            // Returning true keeps the key from the dialog, so Enter searches instead of pressing
            // a button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
