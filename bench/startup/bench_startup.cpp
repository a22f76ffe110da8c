// Times KvironDesk's start on a database already up to date as a user meets it: the
// wall clock from a process's start to the first paint of its password prompt, the
// process running main()'s steps, next to a bare process (bench_bare_prompt) that
// attaches the same database and paints a window with a password edit (and, for
// information, the same with that window maximized, as the prompt's window is). For
// information, inside this process: the start as main() runs it after its
// single-instance lock (settings, data module, settings' load, main window) up to the
// prompt's paint, next to a bare attach and the first paint of the database-opening
// window; the data module's start alone with that window shown; and the whole start
// with the other windows (the settings form among them) made after the prompt (the
// KvironSync refresh starts after the prompt, on a thread of its own).
// Usage: bench_startup
#include "workplace/app/DeskApplication.h"
#include "workplace/main/DeskStartUp.h"
#include "workplace/main/UMainForm.h"

#include "data/db/UData.h"
#include "data/ui/UFormDBOpening.h"
#include "data/ui/grid/UEditTableProperties.h"
#include "platform/db/Attachment.h"
#include "platform/sys/InstanceLock.h"
#include "platform/sys/TerminationSignals.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/RecordingMessageService.h"
#include "platform/ui/StartRefusal.h"
#include "tests/support/schema/SchemaDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QProcess>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const char *const kDeskOption = "--desk";
// Process starts of each kind; their medians are compared. A process start varies by
// a tenth from one to the next on a busy machine, and eleven rounds still moved the
// ratio by a tenth from one run to the next: thirty-one rounds.
constexpr int kProcessRuns = 31;

class FixedSettings final : public IConnectionSettings
{
public:
    explicit FixedSettings(ConnectionParams params) : params_(std::move(params)) {}
    ConnectionParams connectionParams() override { return params_; }

private:
    ConnectionParams params_;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double secondsOf(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

double shownWindowSeconds(const std::function<void()> &work)
{
    return secondsOf([&] {
        auto *window = new TfrmDBOpening;
        window->show();
        window->repaint();
        work();
        delete window;
    });
}

// Notes when the password edit is first painted (it is made during the start).
class PromptPaint final : public QObject
{
public:
    explicit PromptPaint(const QElapsedTimer &clock) : clock_(clock) { qApp->installEventFilter(this); }
    ~PromptPaint() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (at < 0 && event->type() == QEvent::Paint && watched->objectName() == QLatin1String("edtPassword"))
            at = clock_.nsecsElapsed();
        return false;
    }

    qint64 at = -1;

private:
    const QElapsedTimer &clock_;
};

// Says "painted" on the standard output at the password edit's first paint.
class PromptSaid final : public QObject
{
public:
    PromptSaid() { qApp->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!said_ && event->type() == QEvent::Paint && watched->objectName() == QLatin1String("edtPassword")) {
            said_ = true;
            std::printf("painted\n");
            std::fflush(stdout);
        }
        return false;
    }

private:
    bool said_ = false;
};

// The process of one start: main()'s steps up to the prompt's paint.
int deskProcess(int argc, char **argv)
{
    const auto lock = sys::InstanceLock::tryAcquire(QStringLiteral("KvironDeskMutexFlag"));
    if (!lock)
        return 2;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    ui::GuardedApplication app(argc, argv);
    sys::TerminationSignals::install();
    desk::setUpApplication();
    ui::ScopedMessageFake messages; // a box would wait for no one
    if (ui::startRefused(*lock))
        return 1;
    const PromptSaid said;
    desk::DeskApplication application;
    desk::startApplication(application);
    const std::unique_ptr<TfrmMain> window = desk::openMainWindow(application);
    return 0;
}

// Milliseconds from a process's start until it says "painted", -1 when it never does.
double msToPainted(const QString &program, const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    child.start(program, arguments);
    double painted = -1;
    QByteArray said;
    while (painted < 0 && child.waitForReadyRead(30000)) {
        said += child.readAllStandardOutput();
        if (said.contains("painted"))
            painted = double(clock.nsecsElapsed()) / 1e6;
    }
    child.waitForFinished(30000);
    return painted;
}

// One start as main() makes it after its lock, with the same calls; the window stays until the next start.
class DeskStarts
{
public:
    struct Times
    {
        double toPrompt = 0; // until the password edit is first painted
        double whole = 0;    // until the work after the prompt is done too
        bool reached = false;
    };

    Times start()
    {
        window_.reset();
        application_.reset();
        Times times;
        QElapsedTimer clock;
        clock.start();
        const auto lock = sys::InstanceLock::tryAcquire(QStringLiteral("KvironDeskMutexFlag"));
        if (!lock)
            return times;
        {
            const PromptPaint prompt(clock);
            application_ = std::make_unique<desk::DeskApplication>();
            desk::startApplication(*application_);
            window_ = desk::openMainWindow(*application_);
            new TfrmEditTableProperties(window_.get());
            desk::createOtherWindows(*window_);
            times.whole = double(clock.nsecsElapsed()) / 1e9;
            times.toPrompt = prompt.at < 0 ? times.whole : double(prompt.at) / 1e9;
            times.reached = prompt.at >= 0;
        }
        times.reached = times.reached && window_->data() && window_->data()->isConnected() && window_->btnEnter->isEnabled();
        return times;
    }
    void close()
    {
        window_.reset();
        application_.reset();
    }

private:
    std::unique_ptr<desk::DeskApplication> application_;
    std::unique_ptr<TfrmMain> window_;
};
}

int main(int argc, char **argv)
{
    if (argc > 1 && QByteArray(argv[1]) == kDeskOption)
        return deskProcess(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    ui::GuardedApplication app(argc, argv);
    desk::setUpApplication();
    dbtest::TestDatabase database = schematest::templateCopy(QStringLiteral("Zizudivezur.fdb"));
    database.attachment().disconnect();
    qputenv("KVIRON_PROGRAM_DIR", database.folder().toLocal8Bit());
    qputenv("KVIRON_LOCK_DIR", database.folder().toLocal8Bit());
    qputenv("KVIRON_COMPUTER_NAME", "KASSA1");
    ui::ScopedMessageFake messages;
    ui::ScopedDialogFake dialogs;

    ConnectionParams params = defaultConnectionParams(database.folder());
    params.dbName = database.path();
    FixedSettings settings(params);
    DeskStarts desk;
    const auto dataModule = [&] {
        TmdData data(settings);
        data.DataModuleCreate();
        if (!data.isConnected())
            std::fprintf(stderr, "the data module did not connect\n");
    };
    const auto bare = [&] {
        fb::Attachment db(dbtest::client());
        db.connect(database.options());
    };
    // The first start writes the settings file and may complete the schema.
    desk.start();
    desk.close();
    messages.shown.clear();
    std::vector<double> starts;
    std::vector<double> wholes;
    std::vector<double> floors;
    std::vector<double> modules;
    for (int run = 0; run < 5; ++run) {
        const DeskStarts::Times times = desk.start();
        desk.close();
        if (!times.reached)
            std::fprintf(stderr, "the start did not reach the password prompt\n");
        starts.push_back(times.toPrompt);
        wholes.push_back(times.whole);
        floors.push_back(shownWindowSeconds(bare));
        modules.push_back(shownWindowSeconds(dataModule));
    }
    // As a user meets it: the processes take turns with the bare one.
    const QString self = QCoreApplication::applicationFilePath();
    const QString bareProgram = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bench_bare_prompt"));
    std::vector<double> processStarts;
    std::vector<double> bareStarts;
    std::vector<double> maximizedStarts;
    for (int run = 0; run < kProcessRuns; ++run) {
        const double start = msToPainted(self, {QString::fromLatin1(kDeskOption)});
        const double bareStart = msToPainted(bareProgram, {database.path()});
        const double maximizedStart = msToPainted(bareProgram, {database.path(), QStringLiteral("--maximized")});
        if (start < 0 || bareStart < 0 || maximizedStart < 0) {
            std::fprintf(stderr, "a process did not paint its prompt\n");
            continue;
        }
        processStarts.push_back(start);
        bareStarts.push_back(bareStart);
        maximizedStarts.push_back(maximizedStart);
    }
    for (const ui::Message &message : messages.shown)
        std::fprintf(stderr, "box: %s\n", qPrintable(message.text));
    if (!processStarts.empty()) {
        const double processStart = median(processStarts);
        const double bareStart = median(bareStarts);
        std::printf("process start to painted prompt %8.1f ms   bare process attach and paint %8.1f ms   wall ratio %6.2f"
                    "   (goal <= 1.3)\n",
                    processStart, bareStart, bareStart > 0 ? processStart / bareStart : 0.0);
        const double maximizedStart = median(maximizedStarts);
        std::printf("bare process with its window maximized as the prompt's %8.1f ms   wall ratio %6.2f   (information)\n", maximizedStart,
                    maximizedStart > 0 ? processStart / maximizedStart : 0.0);
    }
    const double work = median(starts);
    const double whole = median(wholes);
    const double floor = median(floors);
    const double module = median(modules);
    std::printf("in process: start to password prompt %8.3f s   bare attach and first paint %8.3f s   ratio %6.2f"
                "   (information)\n",
                work, floor, floor > 0 ? work / floor : 0.0);
    std::printf("data module start alone  %8.3f s   bare attach and first paint %8.3f s   module/floor %6.2f\n", module, floor,
                floor > 0 ? module / floor : 0.0);
    std::printf("start with the work after the prompt %8.3f s (the other windows)\n", whole);
    return 0;
}
