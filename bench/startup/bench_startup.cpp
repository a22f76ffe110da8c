// Times KvironDesk's start on a database already up to date, as main() runs it after
// its single-instance lock (settings, data module, settings' load, main window), up to
// the first paint of the password edit, next to a bare attach of the same database and
// the first paint of the database-opening window. For information: the data module's
// start alone with that window shown, and the whole start with the other windows (the
// settings form among them) made after the prompt (the KvironSync refresh runs beside
// the start on a thread of its own).
#include "workplace/main/DeskStartUp.h"
#include "workplace/main/UMainForm.h"

#include "data/db/UData.h"
#include "data/ui/UFormDBOpening.h"
#include "data/ui/grid/UEditTableProperties.h"
#include "platform/db/Attachment.h"
#include "platform/sys/InstanceLock.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/RecordingMessageService.h"
#include "tests/support/schema/SchemaDatabase.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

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
        Times times;
        QElapsedTimer clock;
        clock.start();
        const auto lock = sys::InstanceLock::tryAcquire(QStringLiteral("KvironDeskMutexFlag"));
        if (!lock)
            return times;
        {
            const PromptPaint prompt(clock);
            window_ = desk::openMainWindow();
            new TfrmEditTableProperties(window_.get());
            desk::createOtherWindows(*window_);
            times.whole = double(clock.nsecsElapsed()) / 1e9;
            times.toPrompt = prompt.at < 0 ? times.whole : double(prompt.at) / 1e9;
            times.reached = prompt.at >= 0;
        }
        times.reached = times.reached && window_->data() && window_->data()->isConnected()
                        && window_->btnEnter->isEnabled();
        return times;
    }
    void close() { window_.reset(); }

private:
    std::unique_ptr<TfrmMain> window_;
};
}

int main(int argc, char **argv)
{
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
    for (const ui::Message &message : messages.shown)
        std::fprintf(stderr, "box: %s\n", qPrintable(message.text));
    const double work = median(starts);
    const double whole = median(wholes);
    const double floor = median(floors);
    const double module = median(modules);
    std::printf("start to password prompt %8.3f s   bare attach and first paint %8.3f s   ratio %6.2f   (goal <= 1.3)\n",
                work, floor, floor > 0 ? work / floor : 0.0);
    std::printf("data module start alone  %8.3f s   bare attach and first paint %8.3f s   module/floor %6.2f\n",
                module, floor, floor > 0 ? module / floor : 0.0);
    std::printf("start with the work after the prompt %8.3f s (the other windows)\n", whole);
    return 0;
}
