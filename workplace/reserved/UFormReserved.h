#pragma once
#include "workplace/shared/WorkForm.h"
#include "platform/db/Dataset.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Transaction.h"

#include <functional>

class IInvoiceHandOff;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class SettingsStore;
class IReceiptRecall;
namespace fb {
class Attachment;
}
namespace grid {
class DataGrid;
}

// What the held-receipts screen uses of the rest of the program.
struct ReservedLinks
{
    IReceiptRecall *receipt = nullptr;
    IInvoiceHandOff *invoiceHandOff = nullptr;
    std::function<bool()> receiptTabVisible;
    std::function<bool()> invoiceTabVisible;
    std::function<bool()> canViewInvoices;  // EN_NAKLAD_VIEW
    std::function<void(int)> showCount;     // the "Резерв" tab's picture by count
    std::function<void()> toReceiptTab;     // as when the cashier selects the tab
    std::function<void()> runExchangeTimer; // TimerObmen's run (the application's)
    SettingsStore *settings = nullptr;
    QString computerName;
};

// "Отложенные чеки": held receipts and other workstations' open ones, with their
// lines; from here a receipt goes back into the receipt or on to the invoice.
class TfrmReserved final : public TWorkForm
{
    Q_OBJECT
public:
    explicit TfrmReserved(fb::Attachment &db, QWidget *parent = nullptr);
    ~TfrmReserved() override;

    void setLinks(ReservedLinks links) { links_ = std::move(links); }

    void FormShow() override;
    void FormHide() override;
    // Reads the list again (tab activation, after "В чек").
    void refresh();
    void SQLReservedDocsAfterScroll();
    void DBGridEh1DblClick();
    void btnToCheckClick();
    void btnToNakladClick();
    // The lines panel: expanded to the remembered height, collapsed to its tab.
    void expandLines();
    void collapseLines();
    int currentId() const;
    bool linesCollapsed() const;

    grid::DataGrid *DBGridEh1;
    grid::DataGrid *DBGridEh2;
    QTabWidget *sPageControl2;
    QSplitter *sSplitter1;
    QPushButton *btnToCheck;
    QPushButton *btnToNaklad;
    QMenu *mnuConfig;
    QMenu *mnuConfigLines;

    fb::Transaction TrReservedDocs;
    fb::Dataset SQLReservedDocs;
    fb::Dataset SQLReservedTovars;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openList();
    // A receipt another workstation is printing: told so with its name, the list read again.
    bool refusedAsMarked(int id);
    int collapsedHeight() const;
    void storeLinesHeight(int height);
    QString settingsSection() const;

    fb::Attachment &db_;
    fb::DatasetModel docsModel_;
    fb::DatasetModel linesModel_;
    ReservedLinks links_;
    int shownId_ = -1;
    bool collapsed_ = true;
};
