#pragma once
#include "data/docs/DocsSql.h"
#include "data/receipt/FiscalRegister.h"
#include "data/receipt/PrintedReceipt.h"
#include "data/receipt/ReceiptSettings.h"
#include "platform/db/Dataset.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Transaction.h"
#include "workplace/main/WorkForm.h"

#include <functional>

class QComboBox;
class QDateEdit;
class QMenu;
class QPushButton;
class QTabWidget;
namespace grid {
class DataGrid;
}

// What the journal uses of the rest of the program.
struct DocsLinks
{
    std::function<ReceiptSettings()> settings;
    FiscalRegisterFactory registers;
    std::function<void()> recount;          // the stock screen's recount
    std::function<void()> showHeldReceipts; // to the held-receipts tab
    std::function<bool()> canEditRashod;    // EN_RASHOD_EDIT
    std::function<bool()> canEditPrihod;    // EN_PRIHOD_EDIT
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
    void ApplyRights(bool prihodView, bool prihodEdit, bool rashodView, bool rashodEdit);

    void ApplyDocsFilters();
    void btnReturnClick();
    void MenuItem1Click();   // delete the current outgoing document
    void N1Click();          // delete the current incoming document
    void btnLoadPrihodNaklClick();

    QTabWidget *sPageControl1;
    QWidget *tsPrihodDocs, *tsRashodDocs, *tsInOrder, *tsOutOrder;
    QTabWidget *sPrihodDocFilter, *sRashodDocFilter;
    QDateEdit *edtPrihodFrom, *edtPrihodTo, *edtRashodFrom, *edtRashodTo;
    QComboBox *edtPrihodDistribList, *edtUserList, *edtTypePay;
    QPushButton *btnLoadPrihodNakl, *btnReturn, *btnUpdatePrihod, *btnUpdateRashod;
    QTabWidget *spgPrihodTovars, *spgRashodTovars;
    grid::DataGrid *DBGridEhPrihodDocs, *DBGridEhPrihodTovars, *DBGridEhRashodDocs, *DBGridEhRashodTovars;
    grid::DataGrid *DBGridEh1, *DBGridEh2;
    QMenu *mnuPopupPrihodDocs, *mnuCheckList;

    fb::Transaction TrPrihodDocs, TrRashodDocs, TrInOrders, TrOutOrders;
    fb::Dataset SQLPrihodDocs, SQLPrihodTovars, SQLRashodDocs, SQLRashodTovars, SQLInOrders, SQLOutOrders;

private:
    QWidget *buildPrihodPage();
    QWidget *buildRashodPage();
    QWidget *buildOrderPage(grid::DataGrid *&grid, fb::Dataset &orders, fb::DatasetModel *&model, bool inOrder);
    void buildColumns();
    void fillChoices();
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
