// Times the first login of the day at 1,000 and at 100,000 stock lines (a name per five
// lines): the administrator's password typed into the real main window and Enter, until
// the receipt screen is the active tab and its grid has painted, ready for a scan. Each
// login is the first of a program process of its own, started as main() starts it; the
// sizes take turns. For information: the first scan after the login, a barcode typed
// into the receipt's grid with Return until its line is in the receipt.
// Usage: bench_first_login [logins per size]
#include "bench/support/BenchStock.h"
#include "data/db/UData.h"
#include "platform/db/Attachment.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridView.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/RecordingMessageService.h"
#include "tests/support/schema/SchemaDatabase.h"
#include "workplace/app/DeskApplication.h"
#include "workplace/main/DeskStartUp.h"
#include "workplace/main/UMainForm.h"
#include "workplace/receipt/UFormCheck.h"
#include "workplace/main/TabRules.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kDefaultLogins = 5;
const char *const kChildOption = "--login";

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Notes the first paint of a widget after arm().
class PaintWatch final : public QObject
{
public:
    PaintWatch(QWidget *widget, const QElapsedTimer &clock) : clock_(clock) { widget->installEventFilter(this); }
    void arm() { at = -1; }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (at < 0 && event->type() == QEvent::Paint)
            at = clock_.nsecsElapsed();
        return false;
    }
    qint64 at = 0;

private:
    const QElapsedTimer &clock_;
};

bool waitFor(const std::function<bool()> &done, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// One start and login in this process: "login <ms> scan <ms>" on the standard output.
int loginOnce(const QString &barcode)
{
    ui::ScopedMessageFake messages;
    ui::ScopedDialogFake dialogs;
    desk::DeskApplication application;
    desk::startApplication(application);
    const std::unique_ptr<TfrmMain> window = desk::openMainWindow(application);
    desk::createOtherWindows(*window);
    QCoreApplication::processEvents();
    auto *check = dynamic_cast<TfrmCheck *>(window->workForm(tabs::Tab::Check));
    if (!check || !window->data() || !window->data()->isConnected()) {
        std::fprintf(stderr, "the start did not reach the password prompt\n");
        return 1;
    }
    QElapsedTimer clock;
    PaintWatch paint(check->DBGridEh1->view()->viewport(), clock);
    QTest::keyClicks(window->edtPassword, QStringLiteral("1"));
    paint.arm();
    clock.start();
    QTest::keyClick(window->edtPassword, Qt::Key_Return);
    const bool shown = waitFor([&] { return paint.at >= 0; }, 60000);
    QCoreApplication::processEvents();
    const double loginMs = double(clock.nsecsElapsed()) / 1e6;
    if (!shown || window->activeTab() != tabs::Tab::Check || !check->isVisible()) {
        std::fprintf(stderr, "the login did not reach the receipt screen\n");
        return 1;
    }

    auto *view = check->DBGridEh1->view();
    view->setFocus();
    clock.restart();
    QTest::keyClicks(view, barcode.left(1));
    double scanMs = -1;
    if (check->FloatingEdit) {
        QTest::keyClicks(check->FloatingEdit, barcode.mid(1));
        QTest::keyClick(check->FloatingEdit, Qt::Key_Return);
        if (waitFor([&] { return check->SQLCheckLines.rowCount() == 1; }, 60000))
            scanMs = double(clock.nsecsElapsed()) / 1e6;
    }
    for (const ui::Message &message : messages.shown)
        std::fprintf(stderr, "box: %s\n", qPrintable(message.text));
    std::printf("login %.3f scan %.3f\n", loginMs, scanMs);
    return 0;
}

// A program folder with its database of `lines` stock lines, and a barcode of its middle line.
struct StockSize
{
    explicit StockSize(int stockLines) : lines(stockLines)
    {
        fb::Attachment &db = database.attachment();
        db.disconnect();
        schematest::setAsyncWrites(database.path());
        db.connect(database.options());
        benchdata::fillStock(db, lines, std::max(1, lines / 5));
        barcode = database.scalar(QStringLiteral("select EAN13 from TBL_PRIHOD_DOC_LINES where ID = %1").arg(lines / 2)).toString();
        db.disconnect();
    }

    // One login in a process of its own; false when it failed.
    bool login(const QString &program)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KVIRON_PROGRAM_DIR"), database.folder());
        env.insert(QStringLiteral("KVIRON_LOCK_DIR"), database.folder());
        env.insert(QStringLiteral("KVIRON_COMPUTER_NAME"), QStringLiteral("KASSA1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(program, {QString::fromLatin1(kChildOption), barcode});
        if (!child.waitForFinished(300000) || child.exitCode() != 0)
            return false;
        double login = -1;
        double scan = -1;
        if (std::sscanf(child.readAllStandardOutput().constData(), "login %lf scan %lf", &login, &scan) != 2 || login < 0)
            return false;
        logins.push_back(login);
        if (scan >= 0)
            scans.push_back(scan);
        return true;
    }

    int lines;
    dbtest::TestDatabase database{QStringLiteral("Zizudivezur.fdb"), schematest::templatePath()};
    QString barcode;
    std::vector<double> logins;
    std::vector<double> scans;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 2 && QByteArray(argv[1]) == kChildOption) {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        ui::GuardedApplication app(argc, argv);
        desk::setUpApplication();
        return loginOnce(QString::fromLatin1(argv[2]));
    }
    QCoreApplication app(argc, argv);
    const int logins = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : kDefaultLogins;
    const QString program = QCoreApplication::applicationFilePath();
    std::vector<std::unique_ptr<StockSize>> sizes;
    for (int lines : {1000, 100000})
        sizes.push_back(std::make_unique<StockSize>(lines));
    int failed = 0;
    // The first start in a folder writes its settings file: not timed.
    for (auto &size : sizes) {
        if (!size->login(program))
            ++failed;
        size->logins.clear();
        size->scans.clear();
    }
    for (int i = 0; i < logins; ++i)
        for (auto &size : sizes)
            failed += size->login(program) ? 0 : 1;
    const StockSize &small = *sizes[0];
    const StockSize &large = *sizes[1];
    for (const StockSize *size : {&small, &large})
        std::printf("first login at %-7d stock lines %9.1f ms   first scan after it %8.1f ms\n", size->lines, median(size->logins), median(size->scans));
    const double base = median(small.logins);
    std::printf("first login ratio 100000/1000 %6.2f   (goal <= 1.3)\n", base > 0 ? median(large.logins) / base : 0.0);
    const double scanBase = median(small.scans);
    std::printf("first scan after the login ratio 100000/1000 %6.2f   (information)\n", scanBase > 0 ? median(large.scans) / scanBase : 0.0);
    if (failed > 0)
        std::fprintf(stderr, "%d logins failed\n", failed);
    return failed == 0 ? 0 : 1;
}
