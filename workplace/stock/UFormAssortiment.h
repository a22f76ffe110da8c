#pragma once
#include "data/stock/StockRowsModel.h"
#include "data/stock/StockSearch.h"
#include "platform/db/EventListener.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include "workplace/model/DeskServices.h"
#include "workplace/shared/WorkForm.h"

#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QTimer;
class QToolButton;
class IReceiptSink;
class IStockLineSink;
class TfrmFindTovar;
namespace hotkeys {
class ScreenActions;
}
namespace grid {
class DataGrid;
}
namespace report {
class Report;
}
namespace stock {
class RecountJob;
class StockLookup;
}

// What the stock screen uses of the rest of the program. The main window fills it.
struct AssortimentLinks
{
    // The pick direction its combo shows, the recount its button runs and the lookup
    // whose searches it follows; without them the screen keeps its own direction and
    // recount (with the three links below).
    desk::DeskServices *services = nullptr;
    IReceiptSink *receipt = nullptr;   // direction 0 "Чек"
    IStockLineSink *invoice = nullptr; // direction 1 "Расходная накладная"
    TfrmFindTovar *picker = nullptr;
    // The own recount's snapshot rebuild (the data module's SQLFillAssortiment on its
    // transaction, committed retaining before and after).
    std::function<void()> fillAssortiment;
    QPointer<QProgressBar> progressBar;  // the own recount's progress
    QPointer<QWidget> mainWindow;        // repainted while the own recount runs
    std::function<void()> showPrintList; // the print list window, modal
    // Index of the settings form's "Период истекающих сроков годности" (default 5).
    std::function<int()> expiryPeriodIndex;
};

namespace desk {

// The stock value as the screen shows it ("%.2f").
QString stockValueText(double value);

}

// The stock balances screen of the "Остатки" tab.
class TfrmAssortiment final : public TWorkForm
{
    Q_OBJECT
public:
    // The items of cmbDirect, as desk::PickDirection numbers them.
    enum Direction {
        DirCheck = int(desk::PickDirection::Receipt),
        DirRashodNaklad = int(desk::PickDirection::Invoice),
        DirInventarization = int(desk::PickDirection::Inventory),
        DirDefectura = int(desk::PickDirection::Defects),
        DirPrintList = int(desk::PickDirection::PrintList)
    };

    explicit TfrmAssortiment(fb::Attachment &db, QWidget *parent = nullptr);
    ~TfrmAssortiment() override;

    // Run by the main window after showing the screen, and at login.
    void FormShow() override;
    // Run by the main window when the screen is hidden at logout.
    void FormHide() override;

    // Binds the services the screen provides and shows their pick direction.
    void setLinks(AssortimentLinks links);
    AssortimentLinks &links() { return links_; }
    // "Расфасовать товар" while the stock tab is the active one.
    void bindHotKeys(const hotkeys::ScreenActions &actions);

    // Handlers the other screens call.
    void TimerFindTimer();
    void edtFindByNameKeyPress(QKeyEvent *event);
    void DBGridEh1DblClick(bool fromGrid = false);
    void btnRecalcAssortimentClick();
    void AssortimentEventsEventAlert(const QString &eventName);
    void Action1Execute(); // "Расфасовать товар"
    void Action2Execute(); // "Добавить в список для печати"
    void TimerSumTimer();
    void ApplyAssortimentFilter();

public slots:
    // The print menu's first item (found by name by the print menu).
    void ShowPrintList();

public:
    bool RecountBusy() const;
    const StockSearch &currentSearch() const { return search_; }
    StockRowsModel &list() { return rows_; }

    QComboBox *cmbDirect;
    QLineEdit *edtFindByName;
    QToolButton *btnRecalcAssortiment;
    QLabel *lblSumOstat;
    QToolButton *btnPrint;
    QMenu *mnuPrint;
    QMenu *mnuConfig;
    report::Report *frxReport1; // templates see the list as "Текущие остатки"
    grid::DataGrid *DBGridEh1;
    QTimer *TimerFind;
    QTimer *TimerSum;
    QAction *Action1;
    QAction *Action2;
    fb::EventListener AssortimentEvents;

    fb::Transaction TrAssortiment;
    fb::Statement SQLAssortiment;
    fb::Statement SQLRefreshRow;
    fb::Statement SQLUpdateAssortiment;
    fb::Statement SQLSumOstatka;
    fb::Statement SQLAddToPrint;
    fb::Statement SQLChangeFasovka;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openScreen();
    void bindServices(desk::DeskServices &services);
    void bindRecount(stock::RecountJob &job);
    // The services' recount, else the screen's own (made at first need).
    stock::RecountJob &recountJob();
    // The recount's rebuild: the list's place remembered, then the list read again.
    void recountRebuilding();
    void recountRebuilt();
    void DBGridEh1KeyPress(QKeyEvent *event);
    // TimerFindTimer for a text: the timer stopped, the filter applied to the text.
    void runSearch(const QString &text);
    // The search edit's Enter for a text: the search run, the grid focused when shown.
    void searchEnter(const QString &text);
    void applyFilter(const QString &text);
    // The pick (DBGridEh1DblClick) with the search text the picker is offered.
    void pick(const QString &searchText, bool fromGrid);
    desk::PickDirection direction() const;
    void setDirection(desk::PickDirection direction);
    void buildControls();
    void buildGridColumns();
    static bool isSearchKeyChar(QChar c);

    int currentRow() const; // of the list, -1 when empty
    int currentId() const;
    void restoreCurrent(int id);
    void reopenList();
    void refreshListRow(int id);
    // The snapshot rows of the stock lines changed since its newest row, read again.
    void refreshChangedRows();
    void addToPrintQueue(int id);
    IStockLineSink *directionSink() const;
    void addPick(IStockLineSink &sink, int row, std::optional<double> quantity);
    bool isExpiryNear(const QVariant &gdate) const;

    fb::Attachment &db_;
    AssortimentLinks links_;
    desk::DeskServices ownServices_;
    QPointer<desk::PickDirectionValue> pickDirection_; // of the bound services
    std::unique_ptr<stock::RecountJob> ownRecount_;
    QPointer<stock::RecountJob> recount_; // the one the button runs
    QPointer<stock::StockLookup> lookup_; // the one whose searches the screen follows
    StockRowsModel rows_;
    StockSearch search_;
    int recountBookmark_ = 0;
    bool updatesBeforeRebuild_ = true;
    QTimer *changedRowsTimer_ = nullptr;
};
