#pragma once
#include "workplace/shared/FloatingSearchEdit.h"
#include "workplace/shared/IReceiptRecall.h"
#include "workplace/shared/IReceiptSink.h"
#include "workplace/shared/WorkForm.h"
#include "data/receipt/CheckLinesModel.h"
#include "data/receipt/DiscountButtons.h"
#include "data/receipt/FiscalRegister.h"
#include "data/receipt/ItemisedReceipt.h"
#include "data/receipt/PrintedJournal.h"
#include "data/receipt/PrintedReceipt.h"
#include "data/receipt/QuantityRule.h"
#include "data/receipt/ReceiptPayment.h"
#include "data/receipt/ReceiptRecovery.h"
#include "data/receipt/ReceiptSettings.h"
#include "data/receipt/ReceiptSql.h"
#include "data/receipt/ReceiptTotals.h"
#include "platform/db/Dataset.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/report/Report.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QButtonGroup;
class QFrame;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class GridLayoutStore;
class GridSettings;
class IInvoiceHandOff;
class QTimer;
class TKPObject;
class TfrmSelClient;
namespace grid {
class DataGrid;
}
namespace hotkeys {
class ScreenActions;
}

// What the receipt screen uses of the rest of the program. The main window fills it.
struct CheckLinks
{
    std::function<ReceiptSettings()> settings; // the settings form's values
    std::function<ReceiptUser()> user;         // CurrentUserId, CurrentUserName and rights
    std::function<QStringList()> payTypeIds;   // PayTypeIds: "NAME_PAY=ID" lines
    // A stock line for a scanned or typed text (DeskServices::pickStockLine): the
    // pick comes back through AddStockLine.
    std::function<void(const QString &)> searchStock;
    std::function<bool()> isTabActive; // the receipt tab is the active tab
    // The receipt tab's image: the number of lines (shown as image n - 1, at most 9).
    std::function<void(int)> showLineCount;
    // After a hold: the main window's exchange timer run at once (held-receipt count).
    std::function<void()> afterHold;
    // The outgoing-invoice screen that takes the receipt over ("Перейти в накладную").
    IInvoiceHandOff *invoiceHandOff = nullptr;
    // The revenue window and the register-reports window (modal); the latter answers
    // whether a Z report was taken.
    std::function<void()> revenueWindow;
    std::function<bool()> registerReports;
    // Logout after a Z report when the backup with the Z report is on.
    std::function<bool()> backupWithZReport;
    std::function<void()> logout;
    // The connection to the database is lost: the main window's logout with its message.
    std::function<void()> connectionLost;
    std::function<void(QMenu *, QWidget *)> buildPrintMenu;
    // The register driver of a payment; the program's drivers when unset.
    FiscalRegisterFactory registers;
    TfrmSelClient *clientPicker = nullptr;
    GridLayoutStore *gridLayouts = nullptr;
    GridSettings *gridSettings = nullptr;
};

// The cashier's receipt "Чек": the lines of the one open receipt, its discounts,
// client and payment type, and payment through the register.
class TfrmCheck final : public TWorkForm, public IReceiptSink, public IReceiptRecall
{
    Q_OBJECT
public:
    explicit TfrmCheck(fb::Attachment &db, QWidget *parent = nullptr);
    ~TfrmCheck() override;

    void setLinks(CheckLinks links) { links_ = std::move(links); }

    // IReceiptSink
    void AddStockLine(int StockLineId, double Quantity) override;
    bool IsTabShown() const override;
    std::optional<double> ReceiptLineQuantity(int stockLineId) override;
    void DeleteReceiptLine(int stockLineId) override;

    void NewReceipt();
    void FormShow() override;
    void FormHide() override;
    // Logout: false when the cashier keeps working because a printed receipt is not
    // closed yet (asked), true otherwise.
    bool ConfirmLogout();
    // A receipt printed on the register and not closed yet: it takes no change
    // until it is closed, and logout, exit and update ask first.
    bool HasPrintedUnclosedReceipt() const { return printed_.hasEntry(); }
    bool ReceiptFrozen() const;
    // At login: a payment a crash interrupted is finished (or put to the cashier)
    // and receipts left open by connections that no longer exist are deleted.
    void RecoverReceipts();

    // Part of the screen's life the neighbours drive.
    void BuildDiscountButtons();
    void ResetDiscounts();
    void SetDiscount(QToolButton *Sender);
    void SelectTypePay(QObject *Sender);
    void SetupPayTypes();
    void edtNalChange();
    void edtClientNameButtonClick();
    void sSpeedButton2Click();
    void SQLSetClientAfterExecute();
    void btnPayClick();
    void N1Click();
    void btnDelLinesCheckClick();
    // Sets the open receipt aside (state 2); false when it could not be held (the
    // receipt then stays on the screen, a message says why).
    bool btnReservedClick() override;
    void btnToNakladClick();
    void btnPrintCheckClick();
    void btnPrintCheckMouseUp(Qt::MouseButton button);
    void TimerEditCheckTimer();
    void btnPayOtchClick();
    void sBitBtn1Click();
    // Portions the current line through the portion dialog.
    void Action1Execute();
    // Fills the key hints under the buttons from TBL_SHORT_KEYS.
    void ShowHotKeyHints();
    // The receipt's hot-key actions, on the receipt tab while it is visible.
    void bindHotKeys(const hotkeys::ScreenActions &actions);
    // Takes over a receipt recalled from the held list: the steps of a new receipt
    // without its new row, then the receipt's own discounts and lines.
    void TakeRecalledReceipt(int checkId) override;
    // The values of the itemised receipt's variables as the screen stands.
    ItemisedReceiptValues ItemisedValues() const;
    void DBGridEh1KeyPress(QKeyEvent *event);

    // The open receipt's id; 0 when none is open.
    int Tag = 0;
    int openReceiptId() const override { return Tag; }
    double DiscountPercent = 0;
    int PayTypeId() const { return payTypeId_; }
    const ReceiptTotals &Totals() const { return totals_; }
    const PrintedReceiptMemo &PrintedReceipt() const { return printed_; }

    // Controls.
    grid::DataGrid *DBGridEh1;
    QMenu *mnuCheck;
    QAction *N1;
    QMenu *mnuConfig;
    QFrame *pnlDiscount;
    QToolButton *btnWithoutDiscount;
    QLabel *lblSumDiscount;
    QLineEdit *edtClientName;
    QToolButton *edtClientNameButton;
    QToolButton *sSpeedButton2;
    QLineEdit *edtNal;
    QLabel *lblNal;
    QLabel *lblSdachaTitle;
    QLabel *lblSdacha;
    QToolButton *btnPay;
    QToolButton *btnPayOtch;
    QToolButton *btnReserved;
    QToolButton *sBitBtn1;
    QToolButton *btnPrintCheck;
    QAction *Action1;
    QTimer *TimerEditCheck;
    report::Report *frxCheck;
    // Key hints under the buttons.
    QLabel *lblShorkKeyPay;
    QLabel *lblOtchAboutPays;
    QLabel *lblDelLinesCheck;
    QLabel *lblReserved;
    QLabel *lblShortKeyXZOtch;
    QLabel *lblDevBtns;
    QLabel *lblPrintCheck;
    QToolButton *btnDelLinesCheck;
    QToolButton *btnFasovka;
    QToolButton *btnToNaklad;
    QToolButton *btnPrintNaklad;
    QMenu *mnuPrint;
    QFrame *pnlTypePays;
    QToolButton *btnType1;
    QToolButton *btnType2;
    QToolButton *btnType3;
    QToolButton *btnType4;
    QToolButton *btnNoKKM;
    QMenu *mnuTypePay;
    QLabel *lblSummCheck;
    desk::FloatingSearchEdit *FloatingEdit = nullptr; // while a typed search is open

    // Data.
    fb::Transaction TrCheck;
    fb::Dataset SQLCheckLines;
    fb::Statement SQLNewCheck;
    fb::Statement SQLAddLine;
    fb::Statement SQLCapLine;
    fb::Statement SQLSetCheckParams;
    fb::Statement SQLCheckData;
    fb::Statement SQLGetCheckParams;
    fb::Statement SQLUpdateCheckData;
    fb::Statement SQLListDiscounts;
    fb::Statement SQLSetClient;
    fb::Statement SQLFindClient;
    fb::Statement SQLGetClientData;
    fb::Statement SQLHotKeyHints;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void buildGridColumns();
    QHBoxLayout *buildButtonBand();
    // The screen lets go of its receipt (hold, hand-off): no receipt, no discounts.
    void letGoOfReceipt();
    // No receipt on the screen: no id, no current line, no cash typed.
    void forgetReceipt();
    // The fields as a receipt starts (a new one or one recalled): no lines on the
    // tab, the first payment type, no discount, no cash typed.
    void resetForNewReceipt();
    void openLines();
    void reopenLines();
    // The current line is remembered by its id, to return to it after the lines change.
    void rememberCurrentLine();
    // After writes that read their rows back: the totals of the rows held, no read.
    void showHeldLines();
    // The lines of a receipt that has none (a new one, or no receipt): emptied
    // without a read.
    void showNoLines();
    // The totals on the open receipt's row (SQLSetCheckParams), unless written so already.
    void writeCheckParams();
    void SQLCheckLinesAfterOpen();
    void SQLCheckLinesAfterScroll();
    bool SQLCheckLinesQNT_SALEChange(int row, const QVariant &value);
    bool postLine(int row, const QVariantMap &changes);
    // Runs writes of the receipt's lines in TrCheck with the receipt row locked (it
    // must still be this connection's open receipt, else receipt::ReceiptTaken),
    // all committed together or, on an error, none. Called within such a step, it
    // runs them as part of it.
    // With ReceiptLock::ByWrite the writes lock the row themselves.
    enum class ReceiptLock { First,
                             ByWrite };
    void writeLines(const std::function<void()> &write, ReceiptLock lock = ReceiptLock::First);
    void afterPost();
    void lockOwnReceipt();
    // Adds a stock line not in the receipt yet, with the receipt's discount, in one
    // step with the row's totals.
    void addLine(int stockLineId, double quantity);
    // The discount buttons of the open receipt; its row's percent, none without a row.
    void showDiscountButtons(std::optional<double> receiptPercent);
    // Locks the receipt row, writes the line and appends its row as written (`row` < 0),
    // with the row `currentRow` read again in the same statement (none when < 0), or
    // reads again the row an attempt before wrote; caps it at its free balance in the
    // step that reserves it (receipt::NoFreeStock when none is free). Returns the row.
    int insertLine(int row, int stockLineId, double quantity, int currentRow);
    // SQLAddLine: the line's row appended as read back, the current row's taken from the
    // same read; receipt::ReceiptTaken when the receipt is not this connection's open one.
    int appendAddedLine(int stockLineId, Qty quantity, int currentRow);
    static QVariantMap quantityChanges(const LineQuantity &quantity);
    bool lineEdited(int row, const QString &field, const QVariant &value);
    int currentLine() const;
    void setCurrentLine(int row);
    int lineOfStock(int stockLineId) const;
    void focusNameColumn();
    void applyDiscountToLines(double percent);
    // The lines whose own percent is not `percent`.
    QList<int> linesOffPercent(double percent) const;
    void pressDiscountTag(int tag);
    QList<QToolButton *> discountButtons() const;
    void setClient(int clientId, const QString &name);
    void storeClient();
    void removeFloatingEdit();
    // The typed text: a client's card number sets the client, anything else goes to
    // the stock search.
    void floatingEditEnter(const QString &text);
    // The lines as held, each with the free balance its stock line has now: a line
    // held since an earlier scan may have been sold below zero elsewhere.
    ReceiptToPay receiptToPay();
    void showPaymentResult(const PaymentResult &result);
    void afterClosed();
    PrintedJournal journal() const;
    FiscalRegisterFactory registers() const;
    // A database error of a handler: the connection's loss goes to the main window,
    // anything else to the error box, and the lines are read again.
    void failed(const fb::Error &error);
    // The connection is gone: the screen lets go of the receipt and the main window
    // is told (false without one to tell).
    bool lostConnection();
    bool refuseFrozen();
    // The receipt is no longer this workstation's: the cashier is told (unless told
    // already) and the screen lets go of it and reads its lines again.
    void receiptTaken(bool tell = true);
    // Why a hold changed nothing: the row gone, held elsewhere a moment, or taken.
    void holdRefused();
    void askUnconfirmedPrint(ReceiptRecovery &recovery, const CloseValues &receipt);
    // False while a sale an earlier start left undecided still holds the journal (its
    // question asked once more first).
    bool settleRecordedReceipt();
    ReceiptSettings settings() const;
    ReceiptUser user() const;

    fb::Attachment &db_;
    CheckLinks links_;
    CheckLinesModel linesModel_;
    QButtonGroup *discountGroup_;
    QButtonGroup *typeGroup_;
    QList<DiscountButtonSpec> discountSpecs_;
    ReceiptTotals totals_;
    std::optional<CheckParams> written_; // what SQLSetCheckParams last wrote
    int writeDepth_ = 0;                 // writeLines steps under way
    PrintedReceiptMemo printed_;
    ReceiptCloser closer_{db_, TrCheck};
    receipt::ReceiptLocker locks_{db_, TrCheck};
    SnapshotReader snapshots_{db_, TrCheck};
    fb::Statement lineBalances_{db_, TrCheck, QString::fromUtf8(receiptsql::kLineBalances)};
    int payTypeId_ = 0;
    int clientId_ = 0; // edtClientName's Tag: TBL_CLIENTS.ID
    int CurrentLinePos = -1;
    bool shown_ = false;
};

namespace desk {


}
