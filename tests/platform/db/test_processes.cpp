/*
 * Tests that run the kv_db_peer program, whose path is DB_PEER, on the fixture's local database
 * while this process keeps it attached. Table T has a trigger that posts UPDATE_ASSORTIMENT on
 * every insert, so each peer's committed row raises that event here. EventListener turns event
 * counts into eventReceived signals and must be started again after a reconnect. EventBuffer's
 * byte layout is checked on its own.
 */
#include "tests/support/dbtest/TestDatabase.h"
#include "platform/db/EventListener.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

using namespace fb;

// Tests with a second process (kv_db_peer) on the same local file.
class Processes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The engine delivers a posted event only when the inserting transaction commits, so each
        // peer run yields one event.
        db.execute({"create table T (ID integer)", "create trigger T_AI for T after insert as begin post_event 'UPDATE_ASSORTIMENT'; end"});
    }
    // Runs the peer, which inserts a row with `id` and commits. Returns its error text.
    QString runPeer(int id)
    {
        // Gives an empty string on success, which callers compare with "".
        QProcess peer;
        peer.start(DB_PEER, {db.path(), QString::number(id)});
        if (!peer.waitForFinished(60000))
            return "peer did not finish";
        // A crash and a nonzero exit code both count as failure, with the peer's stderr as the
        // reason.
        if (peer.exitStatus() != QProcess::NormalExit || peer.exitCode() != 0)
            return "peer failed: " + QString::fromLocal8Bit(peer.readAllStandardError());
        return {};
    }
    int count()
    {
        Transaction tr(db.attachment());
        Statement st(db.attachment(), tr, "select count(*) from T");
        return st.executeScalar().toInt();
    }
    dbtest::TestDatabase db;
};

TEST_F(Processes, TwoProcessesAttachToOneLocalFileAtOnce)
{
    Transaction open(db.attachment());
    Statement hold(db.attachment(), open, "insert into T (ID) values (1)");
    // Our uncommitted insert stays open while the peer attaches, inserts 2 and commits; after our
    // commit both rows count.
    hold.execute(); // our attachment stays busy meanwhile
    EXPECT_EQ(runPeer(2), "");
    open.commit();
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(runPeer(3), "");
    EXPECT_EQ(count(), 3);
}

TEST_F(Processes, EventFromAnotherProcessArrivesOnTheUiThread)
{
    EventListener listener(db.attachment(), {"UPDATE_ASSORTIMENT", "UPDATE_ALL_ASSORTIMENT"});
    QStringList received;
    bool onUiThread = true;
    // Collects "name:count" strings and turns onUiThread false if any delivery happens off the
    // application's main thread.
    QObject::connect(&listener, &EventListener::eventReceived, [&](const QString &name, int count) {
        received << QString("%1:%2").arg(name).arg(count);
        onUiThread = onUiThread && QThread::currentThread() == qApp->thread();
    });
    QSignalSpy spy(&listener, &EventListener::eventReceived);
    listener.start();
    QCoreApplication::processEvents(); // the first counts report is not an event
    EXPECT_TRUE(received.isEmpty());

    EXPECT_EQ(runPeer(1), "");
    ASSERT_TRUE(spy.wait(20000));
    // Only the posted event is reported, with count 1; UPDATE_ALL_ASSORTIMENT was never posted and
    // stays silent.
    EXPECT_EQ(received, QStringList{"UPDATE_ASSORTIMENT:1"});
    EXPECT_TRUE(onUiThread);

    // Registered again after the delivery: a second commit is heard too.
    EXPECT_EQ(runPeer(2), "");
    ASSERT_TRUE(spy.wait(20000));
    // The second delivery again carries 1, not a running total of 2: counts are increments since
    // the last delivery.
    EXPECT_EQ(received.last(), "UPDATE_ASSORTIMENT:1");
    EXPECT_EQ(received.size(), 2);
}

TEST_F(Processes, ListenerStopsCleanlyOnDisconnect)
{
    EventListener listener(db.attachment(), {"UPDATE_ASSORTIMENT"});
    QSignalSpy spy(&listener, &EventListener::eventReceived);
    listener.start();
    EXPECT_TRUE(listener.isActive());
    // Disconnecting must stop the listener, so the peer's later event never reaches the spy.
    db.attachment().disconnect();
    EXPECT_FALSE(listener.isActive());
    EXPECT_EQ(runPeer(1), "");
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 0);
    db.attachment().connect(db.options());
    listener.start(); // again on the new connection
    EXPECT_TRUE(listener.isActive());
}

TEST(EventBuffer, IncrementsPerName)
{
    // The buffer starts with one leading byte, then for each name a length byte, the name and four
    // count bytes.
    EventBuffer buffer({"A", "BB"});
    QByteArray later = buffer.bytes();
    // With that layout A's entry spans bytes 1-6 and its count starts at 3; BB's length byte is at
    // 7 and its count starts at 3 + 4 + 3 = 10.
    later[3] = 2;         // A: count 2
    later[3 + 4 + 3] = 1; // BB: count 1
    // increments() subtracts the stored counts from the new ones per name: 2 - 0 and 1 - 0.
    EXPECT_EQ(buffer.increments(later), (std::vector<unsigned>{2, 1}));
    buffer.setBytes(later);
    // After setBytes stores the new counts, the same bytes give no increments.
    EXPECT_EQ(buffer.increments(later), (std::vector<unsigned>{0, 0}));
    // An empty event name is refused.
    EXPECT_THROW(EventBuffer({""}), Error);
}
