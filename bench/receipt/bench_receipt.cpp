// Sells receipts of five lines end to end through the receipt screen with the test
// register (its message boxes answered at once), and runs the screen's own statements
// directly (the writes and the reads the screen makes of them: the discount list, each
// line read back as it is added, the balances and the receipt for the journal before the
// payment, and the payment's locks both before and after the print mark); the screen
// against them is the figure of record. For information, the same
// writes alone through the access layer with the same sale journal. The paths run in alternating rounds,
// each on a database of its own, so a change of the machine's load or of the disk's
// flush time reaches all alike.
// Usage: bench_receipt [receipts]
#include "data/receipt/PrintMark.h"
#include "data/receipt/PrintedJournal.h"
#include "data/receipt/ReceiptClose.h"
#include "data/receipt/ReceiptLocks.h"
#include "data/receipt/ReceiptNumbers.h"
#include "data/receipt/ReceiptSnapshot.h"
#include "data/receipt/ReceiptSql.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/ui/RecordingMessageService.h"
#include "tests/support/schema/SchemaDatabase.h"
#include "workplace/receipt/UFormCheck.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QToolButton>
#include <cstdio>

namespace {

constexpr int kLines = 5;
constexpr int kFirstStockLine = 5001;
constexpr int kRounds = 10;

Kopecks priceOf(int line) { return (50 + line) * 100; }

// A copy of the template with forced writes off (the figures show the program, not
// the disk) and five stock lines enough for the receipts.
void prepare(dbtest::TestDatabase &db, int receipts)
{
    const fb::ConnectOptions options = db.options();
    db.attachment().disconnect();
    schematest::setAsyncWrites(db.path());
    db.attachment().connect(options);
    QStringList sql{QStringLiteral("insert into TBL_PRIHOD_DOC (ID, NUM_DOC, DATA_DOC) values (5001, '1', current_date)"),
                    QStringLiteral("update or insert into TBL_FABR_NAME (ID, SERVER_ID, FABR_NAME) values (5001, 5001, 'Завод')")};
    for (int i = 0; i < kLines; ++i) {
        const int id = kFirstStockLine + i;
        sql << QStringLiteral("insert into TBL_TRADE_NAME (ID, SERVER_ID, TRADE_NAME) values (%1, %1, 'Товар %1')").arg(id)
            << QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, FABR_NAME_ID, QNT, "
                              "PRICE_DISTR, PRICE_ROZN, FASOVKA) values (%1, 5001, %1, 5001, %2, 10, %3, 1)")
                   .arg(id)
                   .arg(4 * receipts)
                   .arg(priceOf(i) / 100);
    }
    db.execute(sql);
}

class ThroughScreen
{
public:
    explicit ThroughScreen(dbtest::TestDatabase &db) : check_(db.attachment())
    {
        CheckLinks links;
        links.settings = [] {
            ReceiptSettings settings;
            settings.useKKM = true;
            settings.typeKKM = 0;
            settings.payTypes = {QStringLiteral("Наличными"), QString(), QString(), QString()};
            return settings;
        };
        links.user = [] { return ReceiptUser{1, QStringLiteral("Кассир"), true, true, false}; };
        links.payTypeIds = [] { return QStringList{QStringLiteral("Наличными=1")}; };
        check_.setLinks(std::move(links));
        check_.FormShow();
    }

    void sell(int receipts)
    {
        for (int r = 0; r < receipts; ++r) {
            for (int i = 0; i < kLines; ++i)
                check_.AddStockLine(kFirstStockLine + i, 1);
            check_.btnPay->click();
            messages_.shown.clear();
        }
    }

private:
    ui::ScopedMessageFake messages_;
    TfrmCheck check_;
};

// The screen's writes without it: the receipt row; each line written with the row
// locked first and the row's totals set after it, one commit for both (the row
// carries current totals after every line); the print mark, committed before the
// print; the locks of the payment (in this engine a lock writes a record version);
// the journal's "started" and "printed" records, the close, the journal emptied, and
// the transaction ended with the receipt as the screen ends it. Statements are prepared once, as the screen's are.
// With the screen's statements, the discount list is read for each receipt, each line is
// written and read back by the screen's statement (which locks the row itself), the
// balances and the receipt the journal records are read before the payment, the locks
// are taken before the mark too (its commit lets them go), and the discount list's read
// is committed retaining before the first line.
class ThroughLayer
{
public:
    enum class Reads {
        None,
        Screen
    };

    ThroughLayer(dbtest::TestDatabase &db, Reads reads)
        : db_(db.attachment()), tr_(db_), newCheck_(db_, tr_, QString::fromUtf8(receiptsql::kNewCheck)),
          addLine_(db_, tr_, QString::fromUtf8(reads == Reads::Screen ? receiptsql::kAddStockLine : receiptsql::kAddLine)),
          setParams_(db_, tr_, QString::fromUtf8(receiptsql::kSetCheckParams)), discounts_(db_, tr_, QString::fromUtf8(receiptsql::kListDiscounts)),
          balances_(db_, tr_, QString::fromUtf8(receiptsql::kLineBalances)), snapshots_(db_, tr_), closer_(db_, tr_), locks_(db_, tr_),
          marks_(db_, tr_, receipt::MarkKind::Sale), workstation_(receipt::thisWorkstation(db.path())), journal_(PrintedJournal::pathFor(db.path())),
          database_(db.path()), reads_(reads)
    {}

    void sell(int receipts)
    {
        for (int r = 0; r < receipts; ++r)
            sellOne();
    }

private:
    void sellOne()
    {
        newCheck_.setParam(QStringLiteral("USER_ID"), 1);
        const int id = newCheck_.executeScalar().toInt();
        tr_.commitRetaining();
        if (reads_ == Reads::Screen) {
            readAll(discounts_);
            tr_.commitRetainingIfRun(); // as the first line's write begins
        }
        PrintedJournal::Entry entry{PrintedJournal::State::Started, database_, {}, {}};
        CloseValues &close = entry.close;
        QVariant lastLine;
        for (int i = 0; i < kLines; ++i) {
            addLine_.setParam(QStringLiteral("CHECK_ID"), id);
            addLine_.setParam(QStringLiteral("PRIHOD_DOC_TOVAR"), kFirstStockLine + i);
            addLine_.setParam(QStringLiteral("QNT_SALE"), qtyParam(kQtyOne));
            addLine_.setParam(QStringLiteral("DISCOUNT_PROC"), 0);
            if (reads_ == Reads::Screen) {
                addLine_.setParam(QStringLiteral("CURRENT_LINE_ID"), lastLine);
                lastLine = readAll(addLine_, kFirstStockLine + i);
            } else {
                locks_.lockOwnReceipt(id);
                addLine_.setParam(QStringLiteral("PRICE_SALE"), moneyParam(priceOf(i)));
                addLine_.execute();
            }
            close.sum += priceOf(i);
            setTotals(id, close.sum, i + 1);
            tr_.commitRetaining();
            entry.receipt.lines.append({kFirstStockLine + i, priceOf(i), priceOf(i), kQtyOne, 0, 1});
        }
        close.checkId = id;
        close.positions = kLines;
        close.userId = 1;
        close.payType = 1;
        close.numKKM = QStringLiteral("1");
        if (reads_ == Reads::Screen) {
            balances_.setParam(QStringLiteral("CHECK_ID"), id);
            readAll(balances_);
            locks_.lockOwnReceipt(id);
            locks_.lockReceiptStock(id);
        }
        if (!marks_.set(id, workstation_))
            std::fprintf(stderr, "receipt %d was not marked\n", id);
        tr_.commitRetaining();
        locks_.lockOwnReceipt(id);
        locks_.lockReceiptStock(id);
        if (reads_ == Reads::Screen)
            entry.receipt = snapshots_.read(id);
        journal_.write(entry);
        entry.state = PrintedJournal::State::Printed;
        journal_.write(entry);
        closer_.close(close);
        journal_.clearClosed();
        tr_.commit();
    }

    // Every row with every value taken, as the screen takes them; the ID of the row of
    // `stockLine`, when one is given.
    static QVariant readAll(fb::Statement &statement, int stockLine = 0)
    {
        QVariant id;
        statement.execute();
        while (statement.next()) {
            for (int field = 0; field < statement.fieldCount(); ++field)
                statement.value(field);
            if (stockLine != 0 && statement.value(QStringLiteral("PRIHOD_DOC_TOVAR")).toInt() == stockLine)
                id = statement.value(QStringLiteral("ID"));
        }
        statement.close();
        return id;
    }

    void setTotals(int id, Kopecks sum, int positions)
    {
        setParams_.setParam(QStringLiteral("SUM_CHECK"), moneyParam(sum));
        setParams_.setParam(QStringLiteral("POSITIONS_IN_CHECK"), positions);
        setParams_.setParam(QStringLiteral("PROC_DISCOUNT_CHECK"), 0);
        setParams_.setParam(QStringLiteral("SUM_DISCOUNT_CHECK"), 0);
        setParams_.setParam(QStringLiteral("USER_ID"), 1);
        setParams_.setParam(QStringLiteral("ID"), id);
        setParams_.execute();
    }

    fb::Attachment &db_;
    fb::Transaction tr_;
    fb::Statement newCheck_;
    fb::Statement addLine_;
    fb::Statement setParams_;
    fb::Statement discounts_;
    fb::Statement balances_;
    SnapshotReader snapshots_;
    ReceiptCloser closer_;
    receipt::ReceiptLocker locks_;
    receipt::PrintMarker marks_;
    receipt::Workstation workstation_;
    PrintedJournal journal_;
    QString database_;
    Reads reads_;
};

int closedReceipts(dbtest::TestDatabase &db)
{
    return db.scalar(QStringLiteral("select count(*) from TBL_CHECK where STATE_CHECK = 3 and POSITIONS_IN_CHECK = 5")).toInt();
}

template <class Path>
qint64 timed(Path &path, int receipts)
{
    QElapsedTimer timer;
    timer.start();
    path.sell(receipts);
    return timer.nsecsElapsed();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int receipts = argc > 1 ? qMax(kRounds, QByteArray(argv[1]).toInt()) : 1000;
    // Each path on its own copy: under a transaction that commits retaining, none of
    // the record versions made on the five stock lines is collected, and whoever
    // touches those lines next collects them all (at 1,600 receipts this cut the
    // path that ran second to a third of its speed).
    dbtest::TestDatabase screenDb = schematest::templateCopy();
    dbtest::TestDatabase layerDb = schematest::templateCopy();
    dbtest::TestDatabase readsDb = schematest::templateCopy();
    for (dbtest::TestDatabase *db : {&screenDb, &layerDb, &readsDb})
        prepare(*db, receipts);
    qint64 screenTime = 0;
    qint64 layerTime = 0;
    qint64 readsTime = 0;
    {
        ThroughScreen screen(screenDb);
        ThroughLayer layer(layerDb, ThroughLayer::Reads::None);
        ThroughLayer reads(readsDb, ThroughLayer::Reads::Screen);
        for (int round = 0; round < kRounds; ++round) {
            const int count = receipts * (round + 1) / kRounds - receipts * round / kRounds;
            screenTime += timed(screen, count);
            layerTime += timed(layer, count);
            readsTime += timed(reads, count);
        }
    }
    const double screen = receipts * 1e9 / double(screenTime);
    const double layer = receipts * 1e9 / double(layerTime);
    const double withReads = receipts * 1e9 / double(readsTime);
    const int closed = closedReceipts(screenDb) + closedReceipts(layerDb) + closedReceipts(readsDb);
    std::printf("receipts of %d lines: screen %.1f receipts/s   the screen's statements made directly %.1f receipts/s"
                "   screen/statements %.2f   (goal >= 0.8)   closed %d\n",
                kLines, screen, withReads, screen / withReads, closed);
    std::printf("bare writes through the access layer %.1f receipts/s: screen/layer %.2f   statements/layer %.2f"
                " (information)\n",
                layer, screen / layer, withReads / layer);
    return closed == 3 * receipts ? 0 : 1;
}
