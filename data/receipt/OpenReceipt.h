#pragma once
#include "data/receipt/CheckLinesModel.h"
#include "data/receipt/DiscountButtons.h"
#include "data/receipt/FiscalRegister.h"
#include "data/receipt/PrintedJournal.h"
#include "data/receipt/PrintedReceipt.h"
#include "data/receipt/QuantityRule.h"
#include "data/receipt/ReceiptClose.h"
#include "data/receipt/ReceiptLocks.h"
#include "data/receipt/ReceiptPayment.h"
#include "data/receipt/ReceiptRecovery.h"
#include "data/receipt/ReceiptSettings.h"
#include "data/receipt/ReceiptSnapshot.h"
#include "data/receipt/ReceiptSql.h"
#include "data/receipt/ReceiptTotals.h"
#include "platform/db/Dataset.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/report/Dataset.h"

#include <QObject>
#include <QPair>
#include <functional>
#include <optional>

namespace fb {
class Error;
}

namespace receipt {

// Where the cashier stands in the lines: a row of the lines dataset, -1 for none.
// The screen's grid is one; without a screen the receipt keeps a row of its own.
class LineCursor
{
public:
    virtual ~LineCursor() = default;
    virtual int currentLine() const = 0;
    virtual void setCurrentLine(int row) = 0;
};

// The one open receipt of the workstation: its row, its lines, discount, client and
// payment type, and the cashier's actions on it. Each action is one step: the
// receipt row locked, the lines written, the totals set on the row, one commit.
// No widgets: the screen shows what the signals report.
class OpenReceipt final : public QObject
{
    Q_OBJECT
public:
    explicit OpenReceipt(fb::Attachment &db, QObject *parent = nullptr);
    ~OpenReceipt() override;

    // What the receipt reads of the rest of the program; unset: none.
    std::function<ReceiptSettings()> settings;
    std::function<ReceiptUser()> user;
    // The register driver of a payment and of the recovery.
    FiscalRegisterFactory registers;
    // Someone takes the loss of the connection (the main window); else it is an error.
    bool connectionLossTaken = false;

    void setCursor(LineCursor *cursor) { cursor_ = cursor ? cursor : &ownCursor_; }
    CheckLinesModel &linesModel() { return linesModel_; }

    // ---- the cashier's actions ----
    void NewReceipt();
    // A stock line scanned or picked: its quantity grows by `quantity`, or it is
    // added with the receipt's discount, capped by the free balance.
    void AddStockLine(int StockLineId, double Quantity);
    // A line split by the portion dialog: `packs` whole and parts.
    void setPortion(int row, Qty packs);
    // The current line deleted (N1), the line of a stock line, all lines.
    void deleteLine(int row);
    void deleteReceiptLine(int stockLineId);
    void deleteAllLines();
    // The receipt's discount: a button's tag (hundredths), or none for the percent
    // it has (a line added, a client set).
    void SetDiscount(std::optional<int> tag);
    void setClient(int clientId, const QString &name);
    // A typed card number: true when a client's (then set), false when no client's,
    // none when refused (a printed receipt).
    std::optional<bool> findClient(const QString &text);
    // False (refused, signalled) when the printed receipt keeps its payment type.
    bool SelectTypePay(int payTypeId);
    // Sets the receipt aside (state 2); false when it could not be held.
    bool hold();
    // Takes over a receipt recalled from the held list: the steps of a new receipt
    // without its new row, then the receipt's own discounts.
    void takeRecalledReceipt(int checkId);
    // The receipt goes to the outgoing invoice: its id, or none when it stays.
    std::optional<int> handOff();
    // Pays the receipt with the cash typed; true when the cashier goes on with the
    // next one (the grid takes the focus).
    bool pay(const QString &cashText);
    // At login: a payment a crash interrupted is finished (an unconfirmed print put to
    // askPrinted) and receipts left open by connections that no longer exist are deleted.
    void recoverReceipts();
    // Logout with the printed receipt given up: it goes with the connection.
    void forgetPrintedReceipt();

    // Asked whether the register printed a receipt; no answer leaves it undecided.
    std::function<std::optional<bool>(const QString &question)> askPrinted;

    // ---- reading (these throw fb::Error; failed() takes it) ----
    // As the screen is shown: the lines, then the receipt's client and percent.
    void openForShow();
    void readReceiptRow();
    void openLines();
    void reopenLines();
    void BuildDiscountButtons();
    // The key hints: (action, key) of TBL_SHORT_KEYS.
    QList<QPair<QString, QString>> hotKeyHints();
    // The lines as they stand, every column, for a report to walk.
    report::DatasetPtr linesSnapshot() const;
    std::optional<double> receiptLineQuantity(int stockLineId) const;
    int lineOfStock(int stockLineId) const;
    int currentLine() const;
    void setCurrentLine(int row);
    bool receiptFrozen() const;
    // Refuses (signals) a change to a printed receipt.
    bool refuseFrozen();
    // A database error: the receipt taken elsewhere, the connection lost, or the
    // error box; then the lines are read again.
    void failed(const fb::Error &error);

    const ReceiptTotals &totals() const { return totals_; }
    const PrintedReceiptMemo &printedReceipt() const { return printed_; }
    int payTypeId() const { return payTypeId_; }
    int clientId() const { return clientId_; }
    const QString &clientName() const { return clientName_; }
    const QList<DiscountButtonSpec> &discountSpecs() const { return discountSpecs_; }
    PrintedJournal journal() const;

    // The open receipt's id; 0 when none is open.
    int Tag = 0;
    double DiscountPercent = 0;
    int CurrentLinePos = -1; // the current line's ID, to return to it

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

signals:
    // The lines were read or written; the current line is set.
    void linesChanged();
    // A line was posted by an edit.
    void linePosted();
    void totalsChanged();
    // The discount buttons to make afresh (discountSpecs), `pressedTag` pressed.
    void discountsChanged(int pressedTag);
    void discountPressed(int tag);
    void clientChanged();
    void payTypeChanged();
    // A receipt starts (a new one or one recalled): the first payment type, no cash.
    void receiptStarted();
    // The receipt is let go of (held, handed off, taken): the typed search ends.
    void letGo();
    // No receipt any more: no cash typed.
    void forgotten();
    // The receipt became another workstation's (told already when a refusal came).
    void receiptTaken(int checkId);
    // A refusal for the cashier ("Ошибка").
    void refused(const QString &text);
    // An error of the database or the register (the error box).
    void failedWith(const QString &text);
    void connectionLost();
    // A report of the recovery at login: caption, text, a warning or not.
    void recovered(const QString &caption, const QString &text, bool warning);

private:
    class OwnCursor final : public LineCursor
    {
    public:
        explicit OwnCursor(const fb::Dataset &lines) : lines_(lines) {}
        int currentLine() const override { return row_ >= 0 && row_ < lines_.rowCount() ? row_ : -1; }
        void setCurrentLine(int row) override { row_ = row; }

    private:
        const fb::Dataset &lines_;
        int row_ = -1;
    };

    ReceiptSettings settingsNow() const { return settings ? settings() : ReceiptSettings{}; }
    ReceiptUser userNow() const { return user ? user() : ReceiptUser{}; }
    void letGoOfReceipt();
    void forgetReceipt();
    void resetForNewReceipt();
    void ResetDiscounts();
    void showDiscountButtons(std::optional<double> receiptPercent);
    // The open receipt's row's PROC_DISCOUNT_CHECK; none without a row.
    std::optional<double> rowPercent();
    void pressDiscountTag(int tag);
    void rememberCurrentLine();
    void showHeldLines();
    void showNoLines();
    void SQLCheckLinesAfterOpen();
    // The totals on the open receipt's row (SQLSetCheckParams), unless written so already.
    void writeCheckParams();
    bool lineEdited(int row, const QString &field, const QVariant &value);
    bool postLine(int row, const QVariantMap &changes);
    // Runs writes of the receipt's lines in TrCheck with the receipt row locked (it
    // must still be this connection's open receipt, else receipt::ReceiptTaken),
    // all committed together or, on an error, none. Called within such a step, it
    // runs them as part of it.
    // With ReceiptLock::ByWrite the writes lock the row themselves.
    enum class ReceiptLock {
        First,
        ByWrite
    };
    void writeLines(const std::function<void()> &write, ReceiptLock lock = ReceiptLock::First);
    void lockOwnReceipt();
    // Adds a stock line not in the receipt yet, with the receipt's discount, in one
    // step with the row's totals.
    void addLine(int stockLineId, double quantity);
    // Locks the receipt row, writes the line and appends its row as written (`row` < 0),
    // with the row `currentRow` read again in the same statement (none when < 0), or
    // reads again the row an attempt before wrote; caps it at its free balance in the
    // step that reserves it (receipt::NoFreeStock when none is free). Returns the row.
    int insertLine(int row, int stockLineId, double quantity, int currentRow);
    // SQLAddLine: the line's row appended as read back, the current row's taken from the
    // same read; receipt::ReceiptTaken when the receipt is not this connection's open one.
    int appendAddedLine(int stockLineId, Qty quantity, int currentRow);
    static QVariantMap quantityChanges(const LineQuantity &quantity);
    void applyDiscountToLines(double percent);
    // The lines whose own percent is not `percent`.
    QList<int> linesOffPercent(double percent) const;
    void keepClient(int clientId, const QString &name);
    void storeClient();
    void SQLSetClientAfterExecute();
    // The lines as held, each with the free balance its stock line has now: a line
    // held since an earlier scan may have been sold below zero elsewhere.
    ReceiptToPay receiptToPay(const QString &cashText);
    void afterClosed();
    // The connection is gone: the receipt is let go of and its loss signalled
    // (false when nobody takes it).
    bool lostConnection();
    // The receipt is no longer this workstation's: the cashier is told (unless told
    // already) and the receipt is let go of and its lines read again.
    void receiptTakenElsewhere(bool tell = true);
    // Why a hold changed nothing: the row gone, held elsewhere a moment, or taken.
    void holdRefused();
    void askUnconfirmedPrint(::ReceiptRecovery &recovery, const CloseValues &receipt);
    // False while a sale an earlier start left undecided still holds the journal (its
    // question asked once more first).
    bool settleRecordedReceipt();
    bool SQLCheckLinesQNT_SALEChange(int row, const QVariant &value);

    fb::Attachment &db_;
    CheckLinesModel linesModel_;
    OwnCursor ownCursor_{SQLCheckLines};
    LineCursor *cursor_ = &ownCursor_;
    QList<DiscountButtonSpec> discountSpecs_;
    ReceiptTotals totals_;
    std::optional<CheckParams> written_; // what SQLSetCheckParams last wrote
    int writeDepth_ = 0;                 // writeLines steps under way
    PrintedReceiptMemo printed_;
    ReceiptCloser closer_{db_, TrCheck};
    ReceiptLocker locks_{db_, TrCheck};
    SnapshotReader snapshots_{db_, TrCheck};
    PrintMarker saleMarks_{db_, TrCheck, MarkKind::Sale};
    fb::Statement lineBalances_{db_, TrCheck, QString::fromUtf8(receiptsql::kLineBalances)};
    int payTypeId_ = 0;
    int clientId_ = 0; // TBL_CLIENTS.ID
    QString clientName_;
    int pressedTag_ = 0; // the discount button pressed
};

}
