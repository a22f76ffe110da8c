// Times a scan at the till: a barcode typed into the real receipt screen with Return
// (real key events), the real stock lookup finding the line, the real stock screen with
// its change listener started, until the line is in the receipt's model and painted; at 1,000 and at
// 100,000 stock lines. The stock screen's answer to the line's change, which comes after
// the paint, is timed apart. Five lines a receipt. The database's writes wait for
// the disk, as at the till; the same is then shown with writes that do not wait.
// Usage: bench_scan [scans]
#include "bench/support/BenchStock.h"
#include "data/db/UData.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "platform/ui/RecordingMessageService.h"
#include "tests/support/schema/SchemaDatabase.h"
#include "data/stock/StockLookup.h"
#include "workplace/model/DeskServices.h"
#include "workplace/stock/StockRequests.h"
#include "workplace/receipt/UFormCheck.h"
#include "workplace/stock/UFormAssortiment.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kLinesPerReceipt = 5;
constexpr int kDefaultScans = 50;

// Elapsed time of the first paint of a widget after arm().
class PaintWatch : public QObject
{
public:
    PaintWatch(QWidget *widget, const QElapsedTimer &clock) : clock_(clock) { widget->installEventFilter(this); }
    void arm() { paintedAt_ = -1; }
    qint64 paintedAt() const { return paintedAt_; }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && paintedAt_ < 0)
            paintedAt_ = clock_.nsecsElapsed();
        return false;
    }

private:
    const QElapsedTimer &clock_;
    qint64 paintedAt_ = 0;
};

// The receipt and the stock screen linked as at the till, the receipt shown.
class Till
{
public:
    explicit Till(fb::Attachment &db) : lookup(db), check(db), stock(db), paints_(check.DBGridEh1->view()->viewport(), clock_)
    {
        services.stockLookup = &lookup;
        AssortimentLinks stockLinks;
        stockLinks.services = &services;
        stockLinks.receipt = &check;
        stock.setLinks(std::move(stockLinks));
        stock.cmbDirect->setCurrentIndex(TfrmAssortiment::DirCheck);
        stock.ApplyAssortimentFilter();
        CheckLinks links;
        links.user = [] { return ReceiptUser{1, QStringLiteral("Кассир"), true, true, false}; };
        links.searchStock = [this](const QString &text) { desk::pickStockLine(lookup, desk::documentOf(services.pickDirection.get(), &check, nullptr), text); };
        links.isTabActive = [] { return true; };
        check.setLinks(std::move(links));
        check.resize(1000, 600);
        check.show();
        check.FormShow();
        QObject::connect(&stock.list(), &QAbstractItemModel::dataChanged, [this] { ++answers_; });
        stock.AssortimentEvents.start();
    }

    // Milliseconds from the first key to the paint of the receipt's grid with the new
    // line, then of the stock screen's answer after that paint (-1 when none came).
    std::pair<double, double> scan(const QString &code)
    {
        auto *view = check.DBGridEh1->view();
        const int lines = check.SQLCheckLines.rowCount();
        view->setFocus();
        if (lines > 0)
            view->setCurrentIndex(check.DBGridEh1->gridModel()->index(0, check.DBGridEh1->columnOfField("TRADE_NAME")));
        clock_.start();
        QTest::keyClicks(view, code.left(1));
        if (!check.FloatingEdit)
            return {-1, -1};
        QTest::keyClicks(check.FloatingEdit, code.mid(1));
        QTest::keyClick(check.FloatingEdit, Qt::Key_Return);
        if (check.SQLCheckLines.rowCount() != lines + 1)
            return {-1, -1};
        const int answers = answers_;
        paints_.arm();
        QDeadlineTimer deadline(5000);
        while (paints_.paintedAt() < 0 && !deadline.hasExpired())
            QCoreApplication::processEvents();
        const qint64 painted = paints_.paintedAt();
        while (answers_ == answers && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 answered = answers_ > answers ? clock_.nsecsElapsed() : -1;
        return {painted < 0 ? -1 : painted / 1e6, answered < 0 ? -1 : (answered - painted) / 1e6};
    }

    void nextReceipt() { check.NewReceipt(); }

    desk::DeskServices services; // first: the stock screen follows it
    stock::StockLookup lookup;
    TfrmCheck check;
    TfrmAssortiment stock;

private:
    QElapsedTimer clock_;
    PaintWatch paints_;
    int answers_ = 0;
};

double median(QList<double> values)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One stock size: its database, filled, with a till on it and the barcodes to scan.
struct StockSize
{
    StockSize(int stockLines, bool waitForDisk, int codeCount);

    int lines;
    bool waitForDisk;
    dbtest::TestDatabase database{QStringLiteral("scan.fdb"), schematest::templatePath()};
    QStringList codes;
    std::unique_ptr<Till> till;
    QList<double> scanTimes;
    QList<double> answerTimes;
    int failed = 0;
};

StockSize::StockSize(int stockLines, bool waitsForDisk, int codeCount) : lines(stockLines), waitForDisk(waitsForDisk)
{
    fb::Attachment &db = database.attachment();
    // Filled without waiting for the disk; the scans wait for it, as at the till, or not.
    db.disconnect();
    schematest::setAsyncWrites(database.path());
    db.connect(database.options());
    benchdata::fillStock(db, stockLines, std::max(1, stockLines / 5));
    db.disconnect();
    if (waitForDisk) {
        fb::ConnectOptions forced = database.options();
        forced.forcedWrites = true;
        fb::Attachment switcher(dbtest::client());
        switcher.connect(forced);
        switcher.disconnect();
    }
    db.connect(database.options());
    {
        fb::Transaction tr(db);
        fb::Statement fill(db, tr, QString::fromUtf8(sharedsql::kFillAssortiment), fb::Statement::Parameters::None);
        fill.execute();
        tr.commit();
    }
    const int step = stockLines / (codeCount + 1);
    for (const QVariantList &row : database.rows(QStringLiteral("select EAN13 from TBL_ASSORTIMENT where mod(ID, %1) = 0 order by ID").arg(step)))
        codes << row.value(0).toString();
    till = std::make_unique<Till>(db);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::ScopedMessageFake messages; // a box would wait for no one
    const int scans = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : kDefaultScans;
    const int warmUp = kLinesPerReceipt;
    std::vector<std::unique_ptr<StockSize>> sizes;
    for (bool waitForDisk : {true, false})
        for (int lines : {1000, 100000})
            sizes.push_back(std::make_unique<StockSize>(lines, waitForDisk, warmUp + scans));
    // The sizes take turns, so that a change of the machine's load meets both.
    for (int i = 0; i < warmUp + scans; ++i) {
        for (auto &size : sizes) {
            const auto [scanMs, answerMs] = size->till->scan(size->codes.value(i));
            if (i >= warmUp) {
                if (scanMs < 0)
                    ++size->failed;
                else
                    size->scanTimes << scanMs;
                if (answerMs >= 0)
                    size->answerTimes << answerMs;
            }
            if ((i + 1) % kLinesPerReceipt == 0)
                size->till->nextReceipt();
        }
        messages.shown.clear();
    }
    int failed = 0;
    for (std::size_t i = 0; i + 1 < sizes.size(); i += 2) {
        const StockSize &small = *sizes[i];
        const StockSize &large = *sizes[i + 1];
        const char *writes = small.waitForDisk ? "" : "writes not waiting for the disk: ";
        for (const StockSize *size : {&small, &large})
            std::printf("%sscan to line at %-7d %8.1f ms   the stock screen's answer after it %6.1f ms   failed %d\n", writes, size->lines,
                        median(size->scanTimes), median(size->answerTimes), size->failed);
        const double base = median(small.scanTimes);
        std::printf("%sscan ratio 100000/1000 %6.2f\n", writes, base > 0 ? median(large.scanTimes) / base : 0.0);
        failed += small.failed + large.failed;
    }
    return failed == 0 ? 0 : 1;
}
