#pragma once
#include "data/receipt/FiscalRegister.h"
#include "data/receipt/PrintMark.h"
#include "data/receipt/PrintedJournal.h"
#include "data/receipt/PrintedReceipt.h"
#include "data/receipt/ReceiptClose.h"
#include "data/receipt/ReceiptLocks.h"
#include "data/receipt/ReceiptNumbers.h"
#include "data/receipt/ReceiptSettings.h"
#include "data/receipt/ReceiptSnapshot.h"
#include "data/receipt/ReceiptTotals.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace fb {
class Attachment;
class Transaction;
}
namespace receipt {
class RegisterSession;
}

// One line of the receipt as payment reads it.
struct PaymentLine
{
    QString name; // TRADE_NAME
    Kopecks priceWithDiscount = 0;
    Qty quantity = 0;    // QNT_SALE
    Qty freeBalance = 0; // QNT_BALANCE, empty as 0
    Qty minimum = 0;     // MIN_QNT
};

// The open receipt as payment takes it from the screen.
struct ReceiptToPay
{
    int checkId = 0;
    QList<PaymentLine> lines;
    ReceiptTotals totals;
    double discountPercent = 0;
    int payTypeId = 0;
    QString cashText; // edtNal
    ReceiptUser user;
};

enum class PaymentOutcome {
    Closed,            // closed (after the print when the register is used)
    CloseChangedNoRow, // the closing statement changed no row
    CloseFailed,       // the closing statement failed, also when tried afresh
    Refused,           // nothing printed: see refusal
    DeviceFailed,      // the register did not print: deviceCode, deviceText
    DeviceThrew,       // the driver raised an error before the print was confirmed
};

// NotRead: the receipt's lines could not be read for the journal (error);
// ReceiptTaken: the receipt is no longer this connection's open receipt; RowBusy:
// another workstation held its row or a stock line of it beyond the lock time-out.
enum class PaymentRefusal {
    None,
    NegativeBalance,
    NotConnected,
    Busy,
    NotRead,
    ReceiptTaken,
    RowBusy
};

struct PaymentResult
{
    PaymentOutcome outcome = PaymentOutcome::Refused;
    bool printed = false; // the register printed this receipt (now or before)
    PaymentRefusal refusal = PaymentRefusal::None;
    QString numKKM;
    int deviceCode = 0;
    QString deviceText;
    QString error;               // the engine's or the driver's text
    bool connectionLost = false; // CloseFailed: the connection to the database is gone
};

// Payment of the open receipt: the negative-balance test, the lock of the receipt
// row (this connection's open receipt, held until the close), the print through the
// register and the close of the receipt row, with the printed state kept in memory
// and in the journal until the close is committed. No widgets: the screen shows
// the result.
class ReceiptPayment
{
public:
    // `closer` closes, `locks` locks, `snapshots` reads and `marks` marks the sale in
    // `transaction`; without them the payment prepares its own.
    ReceiptPayment(fb::Attachment &db, fb::Transaction &transaction, PrintedReceiptMemo &memo, PrintedJournal &journal, ReceiptCloser &closer,
                   receipt::ReceiptLocker &locks, SnapshotReader &snapshots, receipt::PrintMarker &marks);
    ReceiptPayment(fb::Attachment &db, fb::Transaction &transaction, PrintedReceiptMemo &memo, PrintedJournal &journal, ReceiptCloser &closer);
    ReceiptPayment(fb::Attachment &db, fb::Transaction &transaction, PrintedReceiptMemo &memo, PrintedJournal &journal);

    PaymentResult pay(const ReceiptToPay &receipt, const ReceiptSettings &settings, const FiscalRegisterFactory &registers);

private:
    // Locks the receipt row and its stock lines; the result when the payment cannot go on.
    std::optional<PaymentResult> lockForPayment(const ReceiptToPay &receipt);
    // Marks the receipt row as printed by this workstation and commits the mark; the
    // result when it could not be marked.
    std::optional<PaymentResult> markForPrint(const ReceiptToPay &receipt);
    PaymentResult printAndClose(const ReceiptToPay &receipt, const ReceiptSettings &settings, receipt::RegisterSession &session);
    PaymentResult close(const ReceiptToPay &receipt, const QString &numKKM, bool printed);
    CloseValues closeValues(const ReceiptToPay &receipt, const QString &numKKM) const;
    PrintedJournal::Entry journalEntry(PrintedJournal::State state, const CloseValues &values, const ReceiptSnapshot &snapshot) const;

    fb::Attachment &db_;
    fb::Transaction &transaction_;
    PrintedReceiptMemo &memo_;
    PrintedJournal &journal_;
    std::unique_ptr<ReceiptCloser> ownCloser_;
    ReceiptCloser &closer_;
    std::unique_ptr<receipt::ReceiptLocker> ownLocks_;
    receipt::ReceiptLocker &locks_;
    std::unique_ptr<SnapshotReader> ownSnapshots_;
    SnapshotReader &snapshots_;
    std::unique_ptr<receipt::PrintMarker> ownMarks_;
    receipt::PrintMarker &marks_;
    receipt::Workstation workstation_;
};

namespace receipt {

// The text the cashier sees for a result (under "Ошибка"); empty when none is shown.
QString paymentResultText(const PaymentResult &result, int checkId);

}
