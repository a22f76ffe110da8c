#include "tests/platform/db/PeerProcess.h"
#include "tests/support/dbtest/TestDatabase.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include <QElapsedTimer>
#include <csignal>
#include <gtest/gtest.h>

using namespace fb;

namespace {

// A connected process that gets SIGTERM or SIGINT ends within seconds; with the
// program's handler it first closes its database.
class TerminationSignal : public ::testing::Test
{
protected:
    int otherAttachments()
    {
        Transaction tr(db.attachment());
        Statement st(db.attachment(), tr,
                     "select count(*) from mon$attachments"
                     " where mon$system_flag = 0 and mon$attachment_id <> current_connection");
        return st.executeScalar().toInt();
    }
    dbtest::TestDatabase db;
};

TEST_F(TerminationSignal, EndsTheProgramThroughItsEventLoop)
{
    struct Case
    {
        int signal;
        bool busyStart; // the signal comes while a nested loop runs before the main one
    };
    for (const auto [signal, busyStart] : {Case{SIGTERM, false}, Case{SIGINT, false}, Case{SIGTERM, true}}) {
        QStringList arguments{"--hold", db.path()};
        if (busyStart)
            arguments << "--busy-start";
        PeerProcess peer(arguments);
        ASSERT_TRUE(peer.waitUntilReady()) << peer.errorText().toStdString();
        EXPECT_EQ(otherAttachments(), 1);
        QElapsedTimer clock;
        clock.start();
        ::kill(pid_t(peer.process.processId()), signal);
        ASSERT_TRUE(peer.finish(5000)) << "still running after signal " << signal;
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_TRUE(peer.succeeded()) << peer.errorText().toStdString();
        EXPECT_EQ(peer.lines().value(1), "closed");
        EXPECT_EQ(otherAttachments(), 0);
    }
}

TEST_F(TerminationSignal, ClientLibraryDoesNotKeepTheProcessAlive)
{
    PeerProcess peer({"--hold", "--no-signal-handler", db.path()});
    ASSERT_TRUE(peer.waitUntilReady()) << peer.errorText().toStdString();
    peer.process.terminate();
    ASSERT_TRUE(peer.finish(5000)) << "SIGTERM did not end it";
    EXPECT_EQ(peer.process.exitStatus(), QProcess::CrashExit); // the default action
}

// exit() while still connected (the toolkit's way out when the display goes):
// the process ends at once, without the engine's shutdown, having detached, so no
// lock of it is left for the others to wait on; what it committed stays.
TEST_F(TerminationSignal, ExitWhileConnectedDetachesAndKeepsTheCommittedRow)
{
    {
        Transaction tr(db.attachment());
        Statement(db.attachment(), tr, "create table T (ID integer)").execute();
        tr.commit();
    }
    PeerProcess peer({"--exit-connected", db.path(), "7"});
    ASSERT_TRUE(peer.finish(10000)) << "still running after exit()";
    EXPECT_EQ(peer.lines(), (QStringList{"ready", "committed"})) << peer.errorText().toStdString();
    EXPECT_EQ(peer.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(peer.process.exitCode(), EXIT_FAILURE);
    EXPECT_EQ(otherAttachments(), 0);

    Transaction tr(db.attachment());
    EXPECT_EQ(Statement(db.attachment(), tr, "select list(ID) from T").executeScalar().toString(), "7");
    Statement(db.attachment(), tr, "insert into T (ID) values (8)").execute();
    tr.commit();
    PeerProcess next({db.path(), "9"});
    ASSERT_TRUE(next.finish()) << next.errorText().toStdString();
    EXPECT_TRUE(next.succeeded()) << next.errorText().toStdString();
}

} // namespace
