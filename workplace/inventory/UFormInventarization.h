#pragma once
#include "data/inventory/InventoryOptions.h"
#include "data/inventory/InventorySheet.h"
#include "platform/db/Transaction.h"

#include "workplace/shared/WorkForm.h"

#include <functional>

class CheckedSheetModel;
class CountingKeys;
class QAction;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QToolButton;
namespace fb {
class Attachment;
}
namespace grid {
class DataGrid;
}
namespace hotkeys {
class ScreenActions;
}
namespace webservice {
struct EanVariant;
}
namespace report {
class Report;
}

// What the stock-count screen uses of the rest of the program. The main window fills it.
struct InventarizationLinks
{
    // The logged-in user may start, change and end a count (EN_INVENTAR_EDIT).
    std::function<bool()> canEdit;
    // One backup of the database with this prefix (throws on failure).
    std::function<void(const QString &prefix)> backup;
    // One try of the spreadsheet load onto the sheet; true when it loaded.
    std::function<bool(const QString &fileName)> loadSpreadsheet;
    std::function<void()> loadCatalogue;
    std::function<void()> waitBetweenTries; // default: 15 s, no user input
    std::function<int()> userId;
    // After a successful close: the closed-period date := yesterday, settings saved.
    std::function<void()> closePeriodToYesterday;
    std::function<void()> recount; // the stock recount
};

class SheetFilterBar;
class TfrmStartInventarization;

// The stock-count screen of the "Инвентаризация" tab: the running count's working
// sheet or a closed count's archive, chosen in InvSelect.
class TfrmInventarization final : public TWorkForm
{
    Q_OBJECT
public:
    explicit TfrmInventarization(fb::Attachment &db, QWidget *parent = nullptr);
    ~TfrmInventarization() override;

    void FormShow() override;
    void FormHide() override;

    void setLinks(InventarizationLinks links) { links_ = std::move(links); }
    // "Расфасовать товар" while the stock-count tab is the active one.
    void bindHotKeys(const hotkeys::ScreenActions &actions);

    // Shows the count chosen in InvSelect (0: the working sheet).
    void InvSelectCloseUp();
    void btnStartInvClick();
    void btnInvParamsClick();
    void btnEndInvClick();
    void btnUpdateEtalonNamesClick();
    // Recomputes the totals label from the working sheet.
    void SQLGetSumm();

    // Counting.
    void Timer1Timer();      // the sheet filter
    void edtFilterEntered(); // Enter in the filter edit, after the filter
    void btnUpdateListClick();
    void sSpeedButton1Click(); // "С=0"
    void sSpeedButton3Click(); // "С=П"
    void Action1Execute();     // the counted quantity in units of the pack
    // Writes an open cell editor of the grid into the sheet; false when it was refused
    // (the refusal shown, the cell being edited again).
    bool saveEditedRow();
    const QString &scanBuffer() const;
    CountingKeys &countingKeys() { return *keys_; }
    // The web service's variants of a barcode (tests give their own).
    void setLoadVariants(std::function<QList<webservice::EanVariant>(const QString &)> load) { loadVariants_ = std::move(load); }

    // The running count's number (0: none), as read at the last show.
    int Tag = 0;
    // The running count's options as its header holds them.
    const InventoryOptions &options() const { return options_; }
    // Whether counting may write the sheet now: a count runs, the working sheet
    // is shown and the user has the edit right.
    bool sheetWritable() const { return !sheet_.isReadOnly(); }
    InventorySheet &sheet() { return sheet_; }
    // The start dialog; its check boxes hold the count's options for counting.
    TfrmStartInventarization *startDialog() const { return startDialog_; }

    QComboBox *InvSelect;
    QToolButton *btnStartInv;
    QToolButton *btnInvParams;
    QToolButton *btnEndInv;
    QLabel *lblSumInv;
    QToolButton *btnPrint;
    QMenu *mnuPrint;
    QMenu *mnuConfig;
    report::Report *frxReport1; // templates see the sheet as "Инвентаризация"
    grid::DataGrid *DBGridEh1;
    // The row above the grid that holds the sheet's filter controls.
    QHBoxLayout *filterBar;
    SheetFilterBar *filter;
    QAction *Action1; // "Ввести фасованное количество"

    fb::Transaction TrInv;

private:
    void buildControls();
    void buildGridColumns();
    void openScreen();
    void loadCountList();
    void showButtons();
    bool userCanEdit() const;
    // A count whose close was cut short is offered to run again; true when one was found.
    bool offerUnclosedCount();
    void startCount();
    void endCount();
    void refreshAfterChange(const QString &message);
    void selectTradeNameColumn();
    void buildCounting();
    void runFoundGoods(const QString &text, bool barcode);
    void setAllCounted(bool toBook);
    // Reopens the shown sheet (when it is open) and makes the row of `id` current again.
    void reopenLocating(qint64 id);
    qint64 currentRowId() const;
    void selectCell(int sheetRow, const QString &field);

    fb::Attachment &db_;
    InventarizationLinks links_;
    InventorySheet sheet_;
    InventoryOptions options_;
    TfrmStartInventarization *startDialog_;
    CheckedSheetModel *checkedModel_;
    CountingKeys *keys_ = nullptr;
    std::function<QList<webservice::EanVariant>(const QString &)> loadVariants_;
};
