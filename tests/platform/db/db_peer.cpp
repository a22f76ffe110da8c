// A second process for the tests, on a local database file.
//   kv_db_peer [options] <database> <id>   inserts a row with ID <id> into T and commits
//   kv_db_peer [options] --hold <database> stays connected until SIGTERM or SIGINT
// Options:
//   --engine-root <dir>    the engine root (and so the lock folder) to use
//   --print-lock-folder    first prints the lock folder of its engine
//   --no-signal-handler    (--hold) leaves SIGTERM and SIGINT their default action
//   --busy-start           (--hold) runs a nested event loop for 2 s before the main one
//   --exit-connected       after the insert's commit, calls exit(4) still connected
// Prints "ready" once connected and "closed" once disconnected; errors go to stderr
// with exit code 1.
#include "platform/db/Attachment.h"
#include "platform/db/EngineRoot.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/sys/TerminationSignals.h"
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace {

void say(const QString &line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const auto take = [&args](const QString &flag) { return args.removeAll(flag) > 0; };
    const int root = args.indexOf("--engine-root");
    if (root >= 0 && root + 1 < args.size()) {
        fb::EngineRoot::setLocation(args[root + 1]);
        args.remove(root, 2);
    }
    const bool printLockFolder = take("--print-lock-folder");
    const bool hold = take("--hold");
    const bool signalHandler = !take("--no-signal-handler");
    const bool busyStart = take("--busy-start");
    const bool exitConnected = take("--exit-connected");
    if (args.size() != (hold ? 1 : 2)) {
        std::fprintf(stderr, "usage: kv_db_peer [options] <database> <id> | [options] --hold <database>\n");
        return 2;
    }
    if (hold && signalHandler && !sys::TerminationSignals::install())
        return 2;
    try {
        fb::Attachment db(fb::Client::load());
        if (printLockFolder)
            say(fb::EngineRoot::lockFolder());
        fb::ConnectOptions options;
        options.database = args[0];
        db.connect(options);
        say("ready");
        int code = 0;
        if (hold) {
            QTimer::singleShot(60000, [] { QCoreApplication::exit(3); }); // never left behind
            if (busyStart) {                                              // as a program that waits in a dialog while it starts
                QEventLoop starting;
                QTimer::singleShot(2000, &starting, &QEventLoop::quit);
                starting.exec();
            }
            code = app.exec();
        } else {
            fb::Transaction tr(db);
            fb::Statement insert(db, tr, "insert into T (ID) values (:ID)");
            insert.setParam("ID", args[1].toInt());
            insert.execute();
            tr.commit();
            if (exitConnected) { // as the toolkit does when the display goes away
                say("committed");
                std::exit(4);
            }
        }
        db.disconnect();
        say("closed");
        return code;
    } catch (const fb::Error &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
