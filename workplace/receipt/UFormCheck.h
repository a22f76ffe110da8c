#pragma once
#include "workplace/shared/FloatingSearchEdit.h"
#include "workplace/shared/IReceiptRecall.h"
#include "workplace/shared/IReceiptSink.h"
#include "workplace/shared/WorkForm.h"
#include "data/receipt/FiscalRegister.h"
#include "data/receipt/ItemisedReceipt.h"
#include "data/receipt/OpenReceipt.h"
#include "data/receipt/ReceiptSettings.h"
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
    // A stock line for a scanned or typed text (the pick of DeskServices::stockLookup):
    // the pick comes back through AddStockLine.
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

// The cashier's receipt "Чек": a view of the open receipt (receipt::OpenReceipt):
// its lines, discounts, client and payment type, and payment through the register.
class TfrmCheck final : public TWorkForm, public IReceiptSink, public IReceiptRecall, private receipt::LineCursor
{
    Q_OBJECT
    receipt::OpenReceipt receipt_; // first: the names below refer into it

public:
    explicit TfrmCheck(fb::Attachment &db, QWidget *parent = nullptr);
    ~TfrmCheck() override;

    void setLinks(CheckLinks links);
    receipt::OpenReceipt &openReceipt() { return receipt_; }

    // IReceiptSink
    void AddStockLine(int StockLineId, double Quantity) override;
    bool isTabShown() const override;
    std::optional<double> receiptLineQuantity(int stockLineId) override { return receipt_.receiptLineQuantity(stockLineId); }
    void deleteReceiptLine(int stockLineId) override { receipt_.deleteReceiptLine(stockLineId); }

    void NewReceipt() { receipt_.NewReceipt(); }
    void FormShow() override;
    void FormHide() override;
    // Logout: false when the cashier keeps working because a printed receipt is not
    // closed yet (asked), true otherwise.
    bool confirmLogout();
    // A receipt printed on the register and not closed yet: it takes no change
    // until it is closed, and logout, exit and update ask first.
    bool hasPrintedUnclosedReceipt() const { return receipt_.printedReceipt().hasEntry(); }
    bool receiptFrozen() const { return receipt_.receiptFrozen(); }
    // At login: a payment a crash interrupted is finished (or put to the cashier)
    // and receipts left open by connections that no longer exist are deleted.
    void recoverReceipts() { receipt_.recoverReceipts(); }

    // Part of the screen's life the neighbours drive.
    void BuildDiscountButtons() { receipt_.BuildDiscountButtons(); }
    void SetDiscount(QToolButton *Sender);
    void SelectTypePay(QObject *Sender);
    void setupPayTypes();
    void edtNalChange();
    void edtClientNameButtonClick();
    void sSpeedButton2Click();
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
    void takeRecalledReceipt(int checkId) override;
    // The values of the itemised receipt's variables as the screen stands.
    ItemisedReceiptValues itemisedValues() const;
    void DBGridEh1KeyPress(QKeyEvent *event);

    // The open receipt's id; 0 when none is open.
    int &Tag = receipt_.Tag;
    int openReceiptId() const override { return Tag; }
    double &DiscountPercent = receipt_.DiscountPercent;
    int payTypeId() const { return receipt_.payTypeId(); }
    const ReceiptTotals &totals() const { return receipt_.totals(); }
    const PrintedReceiptMemo &printedReceipt() const { return receipt_.printedReceipt(); }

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

    // Data: the open receipt's.
    fb::Transaction &TrCheck = receipt_.TrCheck;
    fb::Dataset &SQLCheckLines = receipt_.SQLCheckLines;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void buildGridColumns();
    QHBoxLayout *buildButtonBand();
    void connectReceipt();
    // receipt::LineCursor: the grid's current row.
    int currentLine() const override;
    void setCurrentLine(int row) override;
    void showLines();
    void SQLCheckLinesAfterScroll();
    void showTotals();
    void showDiscountButtons(int pressedTag);
    void pressDiscountTag(int tag);
    void showClient();
    void showPayType();
    void focusNameColumn();
    QList<QToolButton *> discountButtons() const;
    void removeFloatingEdit();
    // The typed text: a client's card number sets the client, anything else goes to
    // the stock search.
    void floatingEditEnter(const QString &text);
    ReceiptSettings settings() const;
    ReceiptUser user() const;

    CheckLinks links_;
    QButtonGroup *discountGroup_;
    QButtonGroup *typeGroup_;
    bool shown_ = false;
};
