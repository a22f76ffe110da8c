#pragma once
#include "data/receipt/QuantityRule.h"
#include "data/receipt/ReceiptNumbers.h"
#include "platform/db/Error.h"
#include <QString>
#include <memory>

namespace fb {
class Attachment;
class Statement;
class Transaction;
}

// Row locks the receipt takes in its own transaction before it writes: held until
// that transaction ends, so no other workstation changes the row in between; the
// free balance as the writing transaction sees it.
namespace receipt {

enum class ReceiptOwner {
    Own,   // open (state 1) and this connection's: locked now
    Gone,  // no such receipt
    Taken, // held, sold, deleted or taken by another workstation
};

// Whose the receipt is now, read without a lock.
ReceiptOwner receiptOwner(fb::Attachment &db, fb::Transaction &transaction, int checkId);

// Locks the open receipt when it is still this connection's.
ReceiptOwner lockOwnReceipt(fb::Attachment &db, fb::Transaction &transaction, int checkId);

// Locks every stock line the receipt's lines reserve.
void lockReceiptStock(fb::Attachment &db, fb::Transaction &transaction, int checkId);

// A stock line as this transaction sees it (its own reservations included).
struct StockLine
{
    Qty freeBalance = 0;  // QNT_BALANCE, empty as 0
    int unitsPerPack = 1; // FASOVKA
};
StockLine stockLine(fb::Attachment &db, fb::Transaction &transaction, int stockLineId);

// In a write that has just reserved `after` (was `before`) of the stock line: the
// reservation holds the line until the commit, so its free balance read now holds.
// `after`, or what that balance allows; NoFreeStock when it allows no increase.
LineQuantity cappedByStock(fb::Attachment &db, fb::Transaction &transaction, int stockLineId, const LineQuantity &before, const LineQuantity &after,
                           Qty requested);
// The same with the free balance `freeNow` read after the reservation.
LineQuantity cappedByStock(Qty freeNow, const LineQuantity &before, const LineQuantity &after, Qty requested);

// A stock line that has no free balance left to add.
QString noFreeBalanceText();

// What the cashier is told when the receipt is no longer this workstation's.
QString receiptTakenText(int checkId);

// The locks and reads above with their statements prepared at the first use and kept
// for the next ones: a commit-retaining leaves them prepared. Lives as long as the
// owner of `transaction`.
class ReceiptLocker
{
public:
    ReceiptLocker(fb::Attachment &db, fb::Transaction &transaction);
    ~ReceiptLocker();
    ReceiptLocker(const ReceiptLocker &) = delete;
    ReceiptLocker &operator=(const ReceiptLocker &) = delete;

    ReceiptOwner receiptOwner(int checkId);
    ReceiptOwner lockOwnReceipt(int checkId);
    void lockReceiptStock(int checkId);
    StockLine stockLine(int stockLineId);
    LineQuantity cappedByStock(int stockLineId, const LineQuantity &before, const LineQuantity &after, Qty requested);

private:
    fb::Statement &statement(std::unique_ptr<fb::Statement> &kept, const char *sql);

    fb::Attachment &db_;
    fb::Transaction &transaction_;
    std::unique_ptr<fb::Statement> owner_;
    std::unique_ptr<fb::Statement> lockOwn_;
    std::unique_ptr<fb::Statement> lockStock_;
    std::unique_ptr<fb::Statement> stockLine_;
};

// Raised by a write that would reserve more than the free balance allows.
class NoFreeStock : public fb::Error
{
public:
    NoFreeStock() : fb::Error(noFreeBalanceText()) {}
};

// Raised by a write on a receipt that is no longer this workstation's.
class ReceiptTaken : public fb::Error
{
public:
    explicit ReceiptTaken(int checkId) : fb::Error(receiptTakenText(checkId)) {}
};

}
