#pragma once
#include "data/receipt/ReceiptNumbers.h"
#include <QList>
#include <memory>

namespace fb {
class Attachment;
class Statement;
class Transaction;
}

// What an open receipt holds before its print: enough to write it again when its
// row is gone (a server deletes the open receipts of a connection it dropped).
struct ReceiptSnapshot
{
    struct Line
    {
        int stockLineId = 0;           // PRIHOD_DOC_TOVAR
        Kopecks price = 0;             // PRICE_SALE
        Kopecks priceWithDiscount = 0; // PRICE_WITH_DISCOUNT
        Qty quantity = 0;              // QNT_SALE
        qint64 discountProc = 0;       // DISCOUNT_PROC in hundredths of a percent
        int packSize = 0;              // QNT_FASOVKA
    };
    qint64 clientId = 0;
    QList<Line> lines;
};

namespace receipt {

// The receipt's client and lines as `transaction` sees them.
ReceiptSnapshot readSnapshot(fb::Attachment &db, fb::Transaction &transaction, int checkId);

// Writes the receipt again as an open one with its own id, user and lines; the lines
// take their stock as any new line does. Throws fb::Error.
void restoreSnapshot(fb::Attachment &db, fb::Transaction &transaction, int checkId, int userId, const ReceiptSnapshot &snapshot);

}

// receipt::readSnapshot with its statements prepared at the first read and kept for
// the next ones. Lives as long as the owner of `transaction`.
class SnapshotReader
{
public:
    SnapshotReader(fb::Attachment &db, fb::Transaction &transaction);
    ~SnapshotReader();
    SnapshotReader(const SnapshotReader &) = delete;
    SnapshotReader &operator=(const SnapshotReader &) = delete;

    ReceiptSnapshot read(int checkId);

private:
    fb::Attachment &db_;
    fb::Transaction &transaction_;
    std::unique_ptr<fb::Statement> client_;
    std::unique_ptr<fb::Statement> lines_;
};
