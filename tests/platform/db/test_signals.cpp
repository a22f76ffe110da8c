#include "PeerProcess.h"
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

} // namespace
