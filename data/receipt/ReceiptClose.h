#pragma once
#include "data/receipt/PrintMark.h"
#include "data/receipt/ReceiptNumbers.h"
#include <QString>
#include <memory>
#include <optional>

namespace fb {
class Attachment;
class Error;
class Statement;
class Transaction;
}

// What the closing statement writes into the receipt row.
struct CloseValues
{
    int checkId = 0;
    Kopecks sum = 0;            // SUM_CHECK: the total after discount
    int positions = 0;          // POSITIONS_IN_CHECK
    double discountPercent = 0; // PROC_DISCOUNT_CHECK
    Kopecks discount = 0;       // SUM_DISCOUNT_CHECK
    int userId = 0;
    int payType = 0;
    QString numKKM;
};

// How a close went.
struct CloseResult
{
    enum Kind {
        Closed,
        NoRowChanged,
        Failed
    };
    Kind kind = Failed;
    QString error;               // the engine's text when Failed
    bool connectionLost = false; // Failed because the connection to the database is gone
};

namespace receipt {

// Runs the closing statement in `transaction` and commits it retaining its context.
// A failure is tried once more in a transaction of its own; only when that fails
// too is the close Failed. A statement that changes no row (closed, gone, or being
// printed by another workstation) is NoRowChanged.
CloseResult closeReceipt(fb::Attachment &db, fb::Transaction &transaction, const CloseValues &values);

}

// receipt::closeReceipt with the closing statement prepared at the first close and
// kept for the next ones: a commit-retaining leaves it prepared. Lives as long as
// the owner of `transaction`.
class ReceiptCloser
{
public:
    ReceiptCloser(fb::Attachment &db, fb::Transaction &transaction);
    ~ReceiptCloser();
    ReceiptCloser(const ReceiptCloser &) = delete;
    ReceiptCloser &operator=(const ReceiptCloser &) = delete;

    CloseResult close(const CloseValues &values);

private:
    fb::Attachment &db_;
    fb::Transaction &transaction_;
    std::unique_ptr<fb::Statement> statement_;
    std::optional<receipt::Workstation> workstation_; // read at the first close
};
