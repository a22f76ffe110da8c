/*
 * Copies an open receipt's client and lines out of the database and writes them back under a given
 * id. SnapshotReader prepares its two selects on its first read and reuses them, reading the
 * client id first and then the lines in line id order; receipt::readSnapshot uses a reader for a
 * single read. restoreSnapshot inserts the receipt row in state 1, then one line row for each
 * snapshot line, all in the transaction the caller passes.
 */
#include "data/receipt/ReceiptSnapshot.h"
#include "platform/db/Decimal.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QScopeGuard>

namespace {

const char *const kSnapshotClient = "select CLIENT_ID from TBL_CHECK where ID = :ID";

// Sorted after they are found through the receipt's index ("+ 0"): an order taken from
// the key's index would walk the lines of every receipt.
const char *const kSnapshotLines = R"(select PRIHOD_DOC_TOVAR, PRICE_SALE, PRICE_WITH_DISCOUNT, QNT_SALE,
  DISCOUNT_PROC, QNT_FASOVKA from TBL_CHECK_LINES where CHECK_ID = :CHECK_ID order by ID + 0)";

// The restored row is open (state 1), and its totals and other columns are not written.
const char *const kRestoreCheck = R"(insert into TBL_CHECK (ID, USER_ID, CLIENT_ID, STATE_CHECK)
  values (:ID, :USER_ID, :CLIENT_ID, 1))";

const char *const kRestoreLine = R"(insert into TBL_CHECK_LINES (CHECK_ID, PRIHOD_DOC_TOVAR, PRICE_SALE,
  PRICE_WITH_DISCOUNT, QNT_SALE, DISCOUNT_PROC, QNT_FASOVKA)
  values (:CHECK_ID, :PRIHOD_DOC_TOVAR, :PRICE_SALE, :PRICE_WITH_DISCOUNT, :QNT_SALE, :DISCOUNT_PROC, :QNT_FASOVKA))";

} // namespace

ReceiptSnapshot receipt::readSnapshot(fb::Attachment &db, fb::Transaction &transaction, int checkId) { return SnapshotReader(db, transaction).read(checkId); }

SnapshotReader::SnapshotReader(fb::Attachment &db, fb::Transaction &transaction) : db_(db), transaction_(transaction) {}

SnapshotReader::~SnapshotReader() = default;

ReceiptSnapshot SnapshotReader::read(int checkId)
{
    // Both statements are built together, so client_ alone tells whether they exist yet.
    if (!client_) {
        client_ = std::make_unique<fb::Statement>(db_, transaction_, QString::fromUtf8(kSnapshotClient));
        lines_ = std::make_unique<fb::Statement>(db_, transaction_, QString::fromUtf8(kSnapshotLines));
    }
    ReceiptSnapshot snapshot;
    fb::Statement &client = *client_;
    client.setParam(QStringLiteral("ID"), checkId);
    // A null CLIENT_ID reads as 0.
    snapshot.clientId = client.executeScalar().toLongLong();
    client.close();
    fb::Statement &lines = *lines_;
    lines.setParam(QStringLiteral("CHECK_ID"), checkId);
    lines.execute();
    // The guard closes the lines cursor on return and when a row read throws, so the statement can
    // run again on the next read.
    const auto done = qScopeGuard([&] { lines.close(); });
    while (lines.next())
        snapshot.lines.append({lines.value(0).toInt(), kopecksOf(lines.value(1)), kopecksOf(lines.value(2)), qtyOf(lines.value(3)), kopecksOf(lines.value(4)),
                               lines.value(5).toInt()});
    return snapshot;
}

void receipt::restoreSnapshot(fb::Attachment &db, fb::Transaction &transaction, int checkId, int userId, const ReceiptSnapshot &snapshot)
{
    fb::Statement check(db, transaction, QString::fromUtf8(kRestoreCheck));
    check.setParam(QStringLiteral("ID"), checkId);
    check.setParam(QStringLiteral("USER_ID"), userId);
    check.setParam(QStringLiteral("CLIENT_ID"), snapshot.clientId);
    check.execute();
    check.close();
    fb::Statement line(db, transaction, QString::fromUtf8(kRestoreLine));
    // An empty snapshot writes only the receipt row.
    for (const ReceiptSnapshot::Line &l : snapshot.lines) {
        line.setParam(QStringLiteral("CHECK_ID"), checkId);
        line.setParam(QStringLiteral("PRIHOD_DOC_TOVAR"), l.stockLineId);
        line.setParam(QStringLiteral("PRICE_SALE"), moneyParam(l.price));
        line.setParam(QStringLiteral("PRICE_WITH_DISCOUNT"), moneyParam(l.priceWithDiscount));
        line.setParam(QStringLiteral("QNT_SALE"), qtyParam(l.quantity));
        // DISCOUNT_PROC is kept in hundredths of a percent and written with two decimals, so 1250
        // is written as 12.50.
        line.setParam(QStringLiteral("DISCOUNT_PROC"), QVariant::fromValue(fb::Decimal(l.discountProc, 2)));
        line.setParam(QStringLiteral("QNT_FASOVKA"), l.packSize);
        line.execute();
    }
    line.close();
}
