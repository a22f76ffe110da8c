// Sells receipts of five lines end to end through the receipt screen with the test
// register (its message boxes answered at once), then does the same inserts and
// updates directly through the access layer, and prints receipts per second of each.
// Usage: bench_receipt [receipts]
#include "data/receipt/ReceiptNumbers.h"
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

void seedStock(dbtest::TestDatabase &db, int receipts)
{
    QStringList sql{QStringLiteral("insert into TBL_PRIHOD_DOC (ID, NUM_DOC, DATA_DOC) values (5001, '1', current_date)"),
                    QStringLiteral("update or insert into TBL_FABR_NAME (ID, SERVER_ID, FABR_NAME) values (5001, 5001, 'Завод')")};
    for (int i = 0; i < kLines; ++i) {
        const int id = kFirstStockLine + i;
        sql << QStringLiteral("insert into TBL_TRADE_NAME (ID, SERVER_ID, TRADE_NAME) values (%1, %1, 'Товар %1')").arg(id)
            << QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, FABR_NAME_ID, QNT, "
                              "PRICE_DISTR, PRICE_ROZN, FASOVKA) values (%1, 5001, %1, 5001, %2, 10, %3, 1)")
                   .arg(id).arg(4 * receipts).arg(50 + i);
    }
    db.execute(sql);
}

double throughScreen(dbtest::TestDatabase &db, int receipts)
{
    ui::ScopedMessageFake messages;
    TfrmCheck check(db.attachment());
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
    check.setLinks(std::move(links));
    check.FormShow();
    QElapsedTimer timer;
    timer.start();
    for (int r = 0; r < receipts; ++r) {
        for (int i = 0; i < kLines; ++i)
            check.AddStockLine(kFirstStockLine + i, 1);
        check.btnPay->click();
        messages.shown.clear();
    }
    return receipts * 1e9 / double(timer.nsecsElapsed());
}

double throughLayer(dbtest::TestDatabase &db, int receipts)
{
    fb::Attachment &a = db.attachment();
    fb::Transaction tr(a);
    fb::Statement newCheck(a, tr, QString::fromUtf8(receiptsql::kNewCheck));
    fb::Statement addLine(a, tr, QString::fromUtf8(receiptsql::kAddLine));
    fb::Statement setParams(a, tr, QString::fromUtf8(receiptsql::kSetCheckParams));
    fb::Statement close(a, tr, QString::fromUtf8(receiptsql::kUpdateCheckData));
    QElapsedTimer timer;
    timer.start();
    for (int r = 0; r < receipts; ++r) {
        newCheck.setParam(QStringLiteral("USER_ID"), 1);
        const int id = newCheck.executeScalar().toInt();
        tr.commitRetaining();
        Kopecks sum = 0;
        for (int i = 0; i < kLines; ++i) {
            addLine.setParam(QStringLiteral("CHECK_ID"), id);
            addLine.setParam(QStringLiteral("PRIHOD_DOC_TOVAR"), kFirstStockLine + i);
            addLine.setParam(QStringLiteral("PRICE_SALE"), moneyParam((50 + i) * 100));
            addLine.setParam(QStringLiteral("QNT_SALE"), qtyParam(kQtyOne));
            addLine.setParam(QStringLiteral("DISCOUNT_PROC"), 0);
            addLine.execute();
            tr.commitRetaining();
            sum += (50 + i) * 100;
        }
        setParams.setParam(QStringLiteral("SUM_CHECK"), moneyParam(sum));
        setParams.setParam(QStringLiteral("POSITIONS_IN_CHECK"), kLines);
        setParams.setParam(QStringLiteral("PROC_DISCOUNT_CHECK"), 0);
        setParams.setParam(QStringLiteral("SUM_DISCOUNT_CHECK"), 0);
        setParams.setParam(QStringLiteral("USER_ID"), 1);
        setParams.setParam(QStringLiteral("ID"), id);
        setParams.execute();
        tr.commitRetaining();
        close.setParam(QStringLiteral("SUM_CHECK"), moneyParam(sum));
        close.setParam(QStringLiteral("POSITIONS_IN_CHECK"), kLines);
        close.setParam(QStringLiteral("PROC_DISCOUNT_CHECK"), 0);
        close.setParam(QStringLiteral("SUM_DISCOUNT_CHECK"), 0);
        close.setParam(QStringLiteral("USER_ID"), 1);
        close.setParam(QStringLiteral("TYPE_PAY"), 1);
        close.setParam(QStringLiteral("NUM_KKM"), QStringLiteral("1"));
        close.setParam(QStringLiteral("ID"), id);
        close.execute();
        tr.commitRetaining();
    }
    tr.commit();
    return receipts * 1e9 / double(timer.nsecsElapsed());
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int receipts = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 1000;
    dbtest::TestDatabase db = schematest::templateCopy();
    // Without forced writes, so the figures show the program and not the disk.
    const fb::ConnectOptions options = db.options();
    db.attachment().disconnect();
    schematest::setAsyncWrites(db.path());
    db.attachment().connect(options);
    seedStock(db, receipts);
    const double screen = throughScreen(db, receipts);
    const double layer = throughLayer(db, receipts);
    const int closed = db.scalar(QStringLiteral("select count(*) from TBL_CHECK where STATE_CHECK = 3 and POSITIONS_IN_CHECK = 5")).toInt();
    std::printf("receipts of %d lines: screen %.1f receipts/s   access layer %.1f receipts/s   screen/layer %.2f   closed %d\n",
                kLines, screen, layer, layer > 0 ? screen / layer : 0.0, closed);
    return closed == 2 * receipts ? 0 : 1;
}
