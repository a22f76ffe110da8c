#include "tests/fakes/webservice/FakeWebService.h"
#include "tests/sync/SyncFixture.h"

#include "data/settings/SettingsDocument.h"
#include "data/settings/SettingsStore.h"
#include "tests/support/schema/SchemaDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

#include <memory>
#include <vector>

using fakews::FakeWebService;

namespace {

const QString kComputer = QStringLiteral("ТЕСТ");
const QString kStockRoute = FakeWebService::scriptPath(QStringLiteral("kvd_save_ostatki_list.php"));
const QString kSalesRoute = FakeWebService::scriptPath(QStringLiteral("kvd_save_sales_list.php"));

// A virtual X display of its own with the programs started on it; everything
// started is killed by its process id at the end.
class XSession
{
public:
    // The first tool of `tools` that is not installed, or empty.
    static QString missing(const QStringList &tools)
    {
        for (const QString &tool : tools)
            if (QStandardPaths::findExecutable(tool).isEmpty())
                return tool;
        return {};
    }

    ~XSession()
    {
        for (auto it = started_.rbegin(); it != started_.rend(); ++it)
            stop(**it);
    }

    static constexpr int kScreenWidth = 1024;
    static constexpr int kScreenHeight = 768;

    // Xvfb on a display number it chooses itself: it takes the first one no other
    // server holds (the claim is atomic, so parallel runs never share a display)
    // and writes the number to its standard output once it accepts clients.
    // The X tools below come and go; without -noreset the server would reset each
    // time the last one leaves and drop a client that connects meanwhile.
    bool start()
    {
        QProcess *server =
            launch(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("%1x%2x24").arg(kScreenWidth).arg(kScreenHeight), QStringLiteral("-nolisten"), QStringLiteral("tcp")},
                   QProcessEnvironment::systemEnvironment());
        waitFor([&] { return server->state() != QProcess::Running || server->canReadLine(); }, 10000);
        const QByteArray number = server->canReadLine() ? server->readLine().trimmed() : QByteArray();
        if (number.isEmpty())
            return false;
        display_ = QLatin1Char(':') + QString::fromLatin1(number);
        return true;
    }

    QString display() const { return display_; }

    QProcessEnvironment environment() const
    {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        return env;
    }

    QProcess *launch(const QString &program, const QStringList &args, const QProcessEnvironment &env)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        process->start(program, args);
        process->waitForStarted(5000);
        started_.push_back(std::move(process));
        return started_.back().get();
    }

    // An X tool's standard output; empty when it failed.
    QString run(const QString &tool, const QStringList &args) const
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(tool, args);
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(1000);
            return {};
        }
        return process.exitCode() == 0 ? QString::fromUtf8(process.readAllStandardOutput()) : QString();
    }

    QStringList windowsOf(qint64 pid) const
    {
        return run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid)})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    struct Window
    {
        QString id;
        int x = 0; // on the screen
        int y = 0;
        int width = 0;
        int height = 0;
        bool overrideRedirect = false;
        bool mapped = false;   // mapped itself, whether or not its ancestors are
        bool viewable = false; // mapped with all its ancestors

        bool contains(const Window &other) const
        {
            return other.x >= x && other.y >= y && other.x + other.width <= x + width && other.y + other.height <= y + height;
        }
    };

    static Window screen()
    {
        Window w;
        w.width = kScreenWidth;
        w.height = kScreenHeight;
        return w;
    }

    Window info(const QString &id) const
    {
        const QString text = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
        const auto number = [&text](const char *label) {
            const auto match = QRegularExpression(QString::fromLatin1(label) + QStringLiteral(":\\s+(-?\\d+)")).match(text);
            return match.hasMatch() ? match.captured(1).toInt() : 0;
        };
        Window w;
        w.id = id;
        w.x = number("Absolute upper-left X");
        w.y = number("Absolute upper-left Y");
        w.width = number("Width");
        w.height = number("Height");
        w.overrideRedirect = text.contains(QStringLiteral("Override Redirect State: yes"));
        w.viewable = text.contains(QStringLiteral("Map State: IsViewable"));
        w.mapped = w.viewable || text.contains(QStringLiteral("Map State: IsUnviewable"));
        return w;
    }

    static bool waitFor(const std::function<bool()> &condition, int ms) { return QTest::qWaitFor(condition, ms); }

private:
    // Asked to end first, killed when it does not.
    static void stop(QProcess &process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (process.waitForFinished(3000))
            return;
        process.kill();
        process.waitForFinished(5000);
    }

    QString display_;
    std::vector<std::unique_ptr<QProcess>> started_;
};

// KvironSync on the virtual display against the fake web service and a copy of
// the template database: MNN off, one day of sales, so a cycle is two posts.
class SyncOnDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString tool = XSession::missing({QStringLiteral("Xvfb"), QStringLiteral("xdotool"), QStringLiteral("xwininfo"), QStringLiteral("xprop")});
        if (!tool.isEmpty())
            GTEST_SKIP() << tool.toStdString() << " is not installed: no virtual X display to start the program on";
        ASSERT_TRUE(session.start()) << "no free display for Xvfb";
        ASSERT_TRUE(service.listen());
        SettingsStoreOptions options;
        options.programDir = programDir.path();
        options.rootName = QString::fromUtf8(kSyncSettingsRoot);
        options.computerName = kComputer;
        SettingsStore store(options);
        const QString own = QStringLiteral("Обмен_") + kComputer;
        ASSERT_TRUE(store.SetParam(own, QStringLiteral("Загрузка_МНН"), QStringLiteral("0")));
        ASSERT_TRUE(store.SetParam(own, QStringLiteral("Период_выгружаемых_продаж"), QStringLiteral("1")));
        QDir(programDir.path()).mkdir(QStringLiteral("runtime"));
        QFile::setPermissions(programDir.filePath(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QProcess *startSync(const QStringList &args = {})
    {
        auto env = session.environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("KVIRON_PROGRAM_DIR"), programDir.path());
        env.insert(QStringLiteral("KVIRON_LOCK_DIR"), programDir.path());
        env.insert(QStringLiteral("KVIRON_COMPUTER_NAME"), kComputer);
        env.insert(QStringLiteral("KVIRON_SERVER_ADDRESS"), service.address());
        env.insert(QStringLiteral("KVIRON_SYNC_START_DELAY_MS"), QStringLiteral("0"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), programDir.filePath(QStringLiteral("runtime")));
        return session.launch(QStringLiteral(KV_SYNC_PROGRAM), QStringList{QStringLiteral("DBName=") + db.path()} + args, env);
    }

    int posts(const QString &route) const { return int(service.requestsTo(route).size()); }

    // The first cycle runs about a second after the start: both posts arrive.
    void waitForCycles(int count)
    {
        EXPECT_TRUE(XSession::waitFor([&] { return posts(kStockRoute) >= count && posts(kSalesRoute) >= count; }, 15000))
            << posts(kStockRoute) << " stock and " << posts(kSalesRoute) << " sales posts";
        QTest::qWait(200); // the cycle ends after its last reply
    }

    // The settings dialog: the program's one ordinary top-level window shown.
    QString dialog(qint64 pid) const
    {
        for (const QString &id : session.windowsOf(pid)) {
            const XSession::Window w = session.info(id);
            if (w.viewable && !w.overrideRedirect && w.width >= 300 && w.height >= 200)
                return id;
        }
        return {};
    }
    bool dialogShown(qint64 pid) const { return !dialog(pid).isEmpty(); }
    // A shown window of the program whose window type names `type`.
    bool shownOfType(qint64 pid, const QString &type) const
    {
        for (const QString &id : session.windowsOf(pid))
            if (session.info(id).viewable
                && session.run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_WINDOW_TYPE")}).contains(type))
                return true;
        return false;
    }
    // Shown and holding the keyboard focus (its activation has come through).
    bool dialogActive(qint64 pid) const
    {
        const QString id = dialog(pid);
        return !id.isEmpty() && session.run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).trimmed() == id;
    }

    FakeWebService service;
    dbtest::TestDatabase db = schematest::templateCopy();
    QTemporaryDir programDir;
    XSession session; // last: its programs end before the files and the service go
};

// A display on which a notification-area host (a panel) can be started.
class SyncWithPanel : public SyncOnDisplay
{
protected:
    void SetUp() override
    {
        SyncOnDisplay::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const QString tool = XSession::missing({QStringLiteral("trayer")});
        if (!tool.isEmpty())
            GTEST_SKIP() << "no notification-area host (" << tool.toStdString() << ") is installed";
    }

    void startPanel()
    {
        session.launch(QStringLiteral("trayer"),
                       {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"), QStringLiteral("right"), QStringLiteral("--widthtype"),
                        QStringLiteral("request"), QStringLiteral("--height"), QStringLiteral("28")},
                       session.environment());
        // Far from where a new window goes without a window manager (the top left),
        // so the dialog never covers the icon. The panel is mapped once it holds
        // the notification-area selection.
        ASSERT_TRUE(XSession::waitFor(
            [&] {
                panel = session
                            .run(QStringLiteral("xdotool"),
                                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--classname"), QStringLiteral("^panel$")})
                            .section(QLatin1Char('\n'), 0, 0);
                return !panel.isEmpty();
            },
            5000));
    }

    // The windows of the program docked in the panel. The panel takes a window
    // in, maps it and lays itself out anew (moving both) before the window has
    // its place; only then is it docked, where a click meant for it lands.
    QStringList dockedIcons() const
    {
        QStringList icons;
        const QString tree = session.run(QStringLiteral("xwininfo"), {QStringLiteral("-tree"), QStringLiteral("-id"), panel});
        static const QRegularExpression line(QStringLiteral("^\\s+(0x[0-9a-f]+) .*\\(\"KvironSync\""), QRegularExpression::MultilineOption);
        const XSession::Window area = session.info(panel);
        for (auto it = line.globalMatch(tree); it.hasNext();) {
            const XSession::Window icon = session.info(it.next().captured(1));
            if (icon.mapped && area.contains(icon) && XSession::screen().contains(area))
                icons << icon.id;
        }
        return icons;
    }

    // Opens the icon's menu with the right button and picks the item `downs`
    // steps down (the separator is passed over).
    void choose(qint64 pid, const QString &icon, int downs)
    {
        const auto menuShown = [&] {
            for (const QString &id : session.windowsOf(pid)) {
                const XSession::Window w = session.info(id);
                if (w.viewable && w.overrideRedirect && w.width >= 100)
                    return true;
            }
            return false;
        };
        // Two presses of one button closer than the double-click interval (400 ms by
        // default) reach the icon as a double click, which opens no menu.
        if (lastClick_.isValid() && lastClick_.elapsed() < kPastDoubleClickMs)
            QTest::qWait(int(kPastDoubleClickMs - lastClick_.elapsed()));
        lastClick_.start();
        session.run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), icon, QStringLiteral("8"), QStringLiteral("8"),
                                                QStringLiteral("click"), QStringLiteral("3")});
        const bool opened = XSession::waitFor(menuShown, 5000);
        ASSERT_TRUE(opened) << "the icon's menu did not open";
        QStringList keys{QStringLiteral("key")};
        for (int i = 0; i < downs; ++i)
            keys << QStringLiteral("Down");
        keys << QStringLiteral("Return");
        session.run(QStringLiteral("xdotool"), keys);
        EXPECT_TRUE(XSession::waitFor([&] { return !menuShown(); }, 5000));
    }

    QString panel;
    static constexpr qint64 kPastDoubleClickMs = 600;
    QElapsedTimer lastClick_;
};

class SyncInNotificationArea : public SyncWithPanel
{
protected:
    void SetUp() override
    {
        SyncWithPanel::SetUp();
        if (!IsSkipped() && !HasFatalFailure())
            startPanel();
    }
};

TEST_F(SyncInNotificationArea, IconMenuAndOneInstance)
{
    QProcess *sync = startSync();
    const qint64 pid = sync->processId();

    // The icon is docked in the panel and shown; the dialog is not.
    QStringList icons;
    ASSERT_TRUE(XSession::waitFor([&] { return !(icons = dockedIcons()).isEmpty(); }, 10000))
        << "no icon in the notification area: " << sync->readAllStandardError().toStdString();
    ASSERT_EQ(icons.size(), 1);
    EXPECT_TRUE(session.info(icons.first()).viewable);
    EXPECT_FALSE(dialogShown(pid));
    waitForCycles(1);

    // A second start ends at once, silently, with no second icon.
    QProcess *second = startSync();
    ASSERT_TRUE(second->waitForFinished(8000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(second->readAllStandardOutput().isEmpty());
    EXPECT_EQ(dockedIcons().size(), 1);

    // "Проверить немедленно": one more cycle at once.
    choose(pid, icons.first(), 1);
    waitForCycles(2);
    EXPECT_EQ(posts(kStockRoute), 2);

    // "Открыть настройки" shows the dialog.
    choose(pid, icons.first(), 2);
    EXPECT_TRUE(XSession::waitFor([&] { return dialogActive(pid); }, 5000));

    // "Завершить программу": the first only hides the open dialog, the next ends the program.
    choose(pid, icons.first(), 3);
    EXPECT_TRUE(XSession::waitFor([&] { return !dialogShown(pid); }, 5000));
    QTest::qWait(300);
    ASSERT_EQ(sync->state(), QProcess::Running);
    choose(pid, icons.first(), 3);
    ASSERT_TRUE(XSession::waitFor([&] { return sync->state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(sync->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sync->exitCode(), 0);
}

// A panel started after the program (a session's autostart racing its
// desktop): the icon docks when the notification area appears, and its menu works.
TEST_F(SyncWithPanel, IconDocksInANotificationAreaThatComesLater)
{
    QProcess *sync = startSync();
    const qint64 pid = sync->processId();
    waitForCycles(1);
    for (const QString &id : session.windowsOf(pid))
        EXPECT_FALSE(session.info(id).viewable) << "window " << id.toStdString() << " shown";

    ASSERT_NO_FATAL_FAILURE(startPanel());
    QStringList icons;
    ASSERT_TRUE(XSession::waitFor([&] { return !(icons = dockedIcons()).isEmpty(); }, 10000)) << "no icon in the notification area that came later";
    EXPECT_EQ(icons.size(), 1);
    choose(pid, icons.first(), 1);
    waitForCycles(2);
    EXPECT_EQ(posts(kStockRoute), 2);
}

// The database user may not switch forced writes on: the start tells it in the
// tray's balloon, opens no box, and the cycle runs over the connection.
TEST_F(SyncInNotificationArea, RefusedForcedWritesAreATrayMessageNotABox)
{
    synctest::grantEverythingTo(db, QStringLiteral("KASSIR"));
    QProcess *sync = startSync({QStringLiteral("DBUser=KASSIR")});
    const qint64 pid = sync->processId();
    ASSERT_TRUE(XSession::waitFor([&] { return !dockedIcons().isEmpty(); }, 10000));
    EXPECT_TRUE(XSession::waitFor([&] { return shownOfType(pid, QStringLiteral("_NET_WM_WINDOW_TYPE_TOOLTIP")); }, 5000)) << "no balloon from the icon";
    waitForCycles(1);
    EXPECT_FALSE(shownOfType(pid, QStringLiteral("_NET_WM_WINDOW_TYPE_DIALOG")));
    EXPECT_FALSE(dialogShown(pid));
}

// A plain display without a notification area: no icon, the cycle runs, and a
// second start with the settings argument has the running one open its dialog.
TEST_F(SyncOnDisplay, WithoutNotificationAreaTheCycleRunsAndTheDialogOpensOnRequest)
{
    QProcess *sync = startSync();
    const qint64 pid = sync->processId();
    waitForCycles(1);
    EXPECT_FALSE(dialogShown(pid));
    for (const QString &id : session.windowsOf(pid))
        EXPECT_FALSE(session.info(id).viewable) << "window " << id.toStdString() << " shown";

    QProcess *asking = startSync({QStringLiteral("--settings")});
    ASSERT_TRUE(asking->waitForFinished(8000));
    EXPECT_EQ(asking->exitCode(), 0);
    EXPECT_TRUE(XSession::waitFor([&] { return dialogShown(pid); }, 5000));

    ::kill(pid_t(pid), SIGTERM);
    ASSERT_TRUE(XSession::waitFor([&] { return sync->state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(sync->exitCode(), 0);
}

}
