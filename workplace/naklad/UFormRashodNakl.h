#pragma once
#include "workplace/shared/FloatingSearchEdit.h"
#include "workplace/shared/IInvoiceHandOff.h"
#include "workplace/shared/IStockLineSink.h"
#include "workplace/shared/WorkForm.h"
#include "platform/db/Dataset.h"
#include "data/receipt/CheckLinesModel.h"
#include "data/receipt/ReceiptNumbers.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QString>
#include <array>
#include <functional>

class QDateTimeEdit;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QToolButton;
class TfrmSelClient;
namespace grid {
class DataGrid;
}
namespace report {
class Report;
}

// What the outgoing invoice uses of the rest of the program. The desk fills it.
struct RashodNakladLinks
{
    std::function<QStringList()> payTypeIds;                // PayTypeIds: "NAME_PAY=ID" lines
    std::function<std::array<QString, 4>()> payButtonTypes; // cbPayType1..4
    std::function<void()> showTab;                          // the invoice tab, no question, picks pointed here
    std::function<void()> toReceiptTab;                     // the receipt tab, as a user's selection
    std::function<void()> recount;                          // the recount (DeskServices::recount)
    // A stock line for a typed text (the pick of DeskServices::stockLookup), back through AddStockLine.
    std::function<void(const QString &)> searchStock;
    std::function<bool()> hotKeyHandled; // HotKeyHandled, the model's hot-key state
    std::function<void(QMenu *, QWidget *)> buildPrintMenu;
    TfrmSelClient *clientPicker = nullptr;
};

// "Расходная накладная": a receipt row closed without the register, as a
// write-off or shipment, or held.
class TfrmRashodNaklad final : public TWorkForm, public IInvoiceHandOff, public IStockLineSink
{
    Q_OBJECT
public:
    explicit TfrmRashodNaklad(fb::Attachment &db, QWidget *parent = nullptr);
    ~TfrmRashodNaklad() override;

    void setLinks(RashodNakladLinks links) { links_ = std::move(links); }

    // IInvoiceHandOff
    void receiveDocument(int documentId) override;
    // IStockLineSink: the stock screen's picks while its direction is the invoice.
    void AddStockLine(int stockLineId, double quantity) override;
    bool isTabShown() const override { return isVisible(); }

    void FormShow() override;
    void FormHide() override;
    void btnSaveNakladClick();
    void btnReservedClick();
    // The answer of the question on leaving the tab (TfrmNakladQuestion): saved or
    // held as by the click of its button.
    void leaveAsAnswered(int answer);
    void edtClientNameButtonClick();
    void SelectTypePay(QAction *item);
    void DBGridEh1KeyPress(QKeyEvent *event);

    // The document's TBL_CHECK.ID.
    int Tag = 0;

    // Controls.
    QDateTimeEdit *edtDateDoc;
    QLineEdit *edtNumDoc;
    QLineEdit *edtClientName;
    QToolButton *edtClientNameButton;
    QToolButton *btnSaveNaklad;
    QToolButton *btnReserved;
    QToolButton *btnPrint;
    QMenu *mnuPrint;
    QToolButton *btnNoKKM;
    QMenu *mnuTypePay;
    grid::DataGrid *DBGridEh1;
    desk::FloatingSearchEdit *FloatingEdit = nullptr; // while a typed search is open
    report::Report *frxReport1;

    // Data.
    fb::Transaction TrCheck;
    fb::Dataset SQLHeader;
    fb::Dataset SQLNakladLines;
    fb::Statement SQLSave;
    fb::Statement SQLReserve;
    fb::Statement SQLSetClient;
    fb::Statement SQLAddLine;
    fb::Statement SQLFindTovar;
    fb::Statement SQLWriteTotals;
    fb::Statement SQLLineQuantity;
    fb::Statement SQLLineOfStock;
    fb::Statement SQLSetQuantity;
    fb::Statement SQLSetDiscount;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void buildGridColumns();
    void rebuildTypeMenu();
    void openDocument();
    void reopenLines();
    // A new line of a stock pick, cut in its transaction to the free balance left
    // after it reserved; receipt::NoFreeStock when none is left.
    void addLine(int stockLineId, Qty requested);
    // A typed quantity or discount of a line: written when the rules take it,
    // then the totals; false when refused.
    bool lineEdited(int row, const QString &field, const QVariant &value);
    // The receipt's quantity rule against the free balance read now; false when refused.
    bool setQuantity(int lineId, const QVariant &value);
    bool setDiscount(int lineId, const QVariant &value);
    // The header's totals from the stored lines (in TrCheck, not committed).
    void writeTotals();
    // Runs a write of the header by :ID and commits it; false (and a message, and a
    // fresh read) when the document was no longer open or held.
    bool writeHeader(fb::Statement &statement);
    // writeHeader, then the recount the state change calls for.
    bool changeState(fb::Statement &statement);
    // Tells the user the document was closed or deleted elsewhere and reads it again.
    void changedElsewhere();
    void removeFloatingEdit();
    void floatingEditEnter(const QString &text);
    void focusGrid();

    fb::Attachment &db_;
    RashodNakladLinks links_;
    CheckLinesModel linesModel_;
    int clientId_ = 0;  // edtClientName's Tag
    int typePayId_ = 0; // btnNoKKM's Tag
};
