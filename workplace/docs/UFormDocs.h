#pragma once
#include "data/docs/DocsSql.h"
#include "data/receipt/FiscalRegister.h"
#include "data/receipt/ItemisedReceipt.h"
#include "data/receipt/PrintedJournal.h"
#include "data/receipt/PrintedReceipt.h"
#include "data/receipt/ReceiptSettings.h"
#include "platform/db/Dataset.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Transaction.h"
#include "workplace/shared/WorkForm.h"

#include <functional>

class LinesPanel;
class QComboBox;
class QDateEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class QToolButton;
class SettingsStore;
namespace grid {
class DataGrid;
}
namespace report {
class Report;
}

// What the journal uses of the rest of the program.
struct DocsLinks
{
    std::function<ReceiptSettings()> settings;
    FiscalRegisterFactory registers;
    std::function<void()> recount;          // the recount (DeskServices::recount)
    std::function<void()> showHeldReceipts; // to the held-receipts tab
    std::function<bool()> canEditRashod;    // EN_RASHOD_EDIT
    std::function<bool()> canEditPrihod;    // EN_PRIHOD_EDIT
    // The goods picker opened on the stock search for a text: the chosen
    // stock line, 0 when nothing was chosen.
    std::function<int(const QString &text)> pickStockLine;
    SettingsStore *settingsStore = nullptr; // "Prihod_"/"Rashod_" + computer name
    QString computerName;
};

// The documents journal of the "Документы" tab.
class TfrmDocs final : public TWorkForm
{
    Q_OBJECT
public:
    explicit TfrmDocs(fb::Attachment &db, QWidget *parent = nullptr);
    ~TfrmDocs() override;

    void setLinks(DocsLinks links) { links_ = std::move(links); }
    void FormShow() override;
    void FormHide() override;
    // The rights the main window passes when the tab opens.
    void applyRights(bool prihodView, bool prihodEdit, bool rashodView, bool rashodEdit);

    void ApplyDocsFilters();
    void btnReturnClick();
    // At login: a return a crash interrupted is completed or put to the user.
    void recoverReturns();
    void MenuItem1Click(); // delete the current outgoing document
    void N1Click();        // delete the current incoming document
    void btnLoadPrihodNaklClick();
    void sSpeedButton1Click(); // "Печать товарного чека"
    // Pending edits of the two order lists are written.
    void postOrders();
    // The value of a report variable of this screen's templates.
    bool frxCheckGetValue(const QString &name, QVariant &value) const;

    QTabWidget *sPageControl1;
    QWidget *tsPrihodDocs, *tsRashodDocs, *tsInOrder, *tsOutOrder;
    QTabWidget *sPrihodDocFilter, *sRashodDocFilter;
    QDateEdit *edtPrihodFrom, *edtPrihodTo, *edtRashodFrom, *edtRashodTo;
    QComboBox *edtPrihodDistribList, *edtUserList, *edtTypePay;
    QPushButton *btnLoadPrihodNakl, *btnReturn, *btnUpdatePrihod, *btnUpdateRashod;
    QToolButton *btnPrintPrihod, *btnPrintRashod, *btnPrintInOrder, *btnPrintOutOrder, *sSpeedButton1;
    QTabWidget *spgPrihodTovars, *spgRashodTovars;
    QSplitter *sSplitterPrihod, *sSplitterRashod;
    LinesPanel *prihodLines, *rashodLines;
    grid::DataGrid *DBGridEhPrihodDocs, *DBGridEhPrihodTovars, *DBGridEhRashodDocs, *DBGridEhRashodTovars;
    grid::DataGrid *DBGridEh1, *DBGridEh2;
    QMenu *mnuPopupPrihodDocs, *mnuCheckList;
    QMenu *mnuPrintPrihod, *mnuPrintRashod; // "_Приходные"; "_Расходные", shared with the order pages
    QMenu *mnuConfigPrihodDocs, *mnuConfigPrihodTovars, *mnuConfigRashodDocs, *mnuConfigRashodTovars;
    report::Report *frxCheck;

    fb::Transaction TrPrihodDocs, TrRashodDocs, TrInOrders, TrOutOrders;
    fb::Dataset SQLPrihodDocs, SQLPrihodTovars, SQLRashodDocs, SQLRashodTovars, SQLInOrders, SQLOutOrders;

private:
    QWidget *buildPrihodPage();
    QWidget *buildRashodPage();
    fb::DatasetModel *editedModel(fb::Dataset &list);
    QWidget *buildOrderPage(grid::DataGrid *&grid, fb::Dataset &orders, fb::DatasetModel *&model, bool inOrder);
    void buildColumns();
    void setUpReport();
    void fillChoices();
    QString prihodSection() const;
    QString rashodSection() const;
    ReceiptSettings receiptSettings() const;
    PrintedJournal returnJournal() const;
    // False while a return an earlier start left undecided still holds the journal
    // (its question asked once more first).
    bool settleRecordedReturn();
    ItemisedReceiptValues itemisedValues() const;
    QString stored(const QString &section, const QString &key, const QString &fallback) const;
    void store(const QString &section, const QString &key, const QString &value) const;
    void setFilterClose(QTabWidget *bar, int page, bool shown);
    void filterPageClosed(QTabWidget *bar, int page);
    void prihodScrolled();
    void rashodScrolled();
    bool confirmDeletion();
    int currentId(grid::DataGrid *grid, fb::Dataset &list) const;
    int currentRow(grid::DataGrid *grid) const;

    fb::Attachment &db_;
    DocsLinks links_;
    PrintedReceiptMemo refunded_;
    fb::DatasetModel *prihodModel_, *prihodTovarsModel_, *rashodModel_, *rashodTovarsModel_;
    fb::DatasetModel *inOrdersModel_ = nullptr, *outOrdersModel_ = nullptr;
    bool creating_ = true;
};
