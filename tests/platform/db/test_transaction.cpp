#include "tests/support/dbtest/TestDatabase.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace fb;

// A writer and a reader transaction on one attachment, as screens share mdData.DB.
class Transactions : public ::testing::Test
{
protected:
    void SetUp() override { db.execute("create table T (ID integer)"); }
    void insert(Transaction &tr, int id)
    {
        Statement st(db.attachment(), tr, "insert into T (ID) values (:ID)");
        st.setParam("ID", id);
        st.execute();
    }
    int countSeenBy(Transaction &tr) { return countSeenByOn(db.attachment(), tr); }
    static int countSeenByOn(Attachment &attachment, Transaction &tr)
    {
        Statement st(attachment, tr, "select count(*) from T");
        return st.executeScalar().toInt();
    }
    dbtest::TestDatabase db;
    Transaction writer{db.attachment()};
    Transaction reader{db.attachment()};
};

TEST_F(Transactions, CommitRetainingMakesTheWriteVisibleAndKeepsGoing)
{
    insert(writer, 1);
    EXPECT_EQ(countSeenBy(reader), 0);
    writer.commitRetaining();
    EXPECT_TRUE(writer.isActive());
    EXPECT_EQ(countSeenBy(reader), 1); // read committed: the running reader sees it
    insert(writer, 2);
    writer.commit();
    EXPECT_FALSE(writer.isActive());
    EXPECT_EQ(countSeenBy(reader), 2);
}

// A step ends with a commit-retaining only when a statement ran in it: without one the
// writer keeps its transaction number.
TEST_F(Transactions, CommitRetainingIfRunOnlyAfterAStatement)
{
    const auto writerNumber = [this] {
        reader.commit(); // its monitoring snapshot taken afresh, and only the writer's left
        Statement st(db.attachment(), reader,
                     "select MON$TRANSACTION_ID from MON$TRANSACTIONS "
                     "where MON$ATTACHMENT_ID = current_connection and MON$TRANSACTION_ID <> current_transaction");
        return st.executeScalar().toLongLong();
    };
    insert(writer, 1);
    const qint64 before = writerNumber();
    writer.commitRetainingIfRun();
    EXPECT_EQ(countSeenBy(reader), 1);
    const qint64 step = writerNumber();
    EXPECT_NE(step, before);
    writer.commitRetainingIfRun();
    EXPECT_EQ(writerNumber(), step);
    insert(writer, 2);
    writer.rollbackRetaining();
    writer.commitRetainingIfRun(); // the rollback ended the step
    EXPECT_EQ(countSeenBy(reader), 1);
}

TEST_F(Transactions, RollbackUndoesTheWrite)
{
    insert(writer, 1);
    EXPECT_EQ(countSeenBy(writer), 1);
    writer.rollback();
    EXPECT_FALSE(writer.isActive());
    EXPECT_EQ(countSeenBy(reader), 0);
    EXPECT_EQ(countSeenBy(writer), 0); // starts again on use
}

TEST_F(Transactions, RollbackRetainingUndoesAndStaysActive)
{
    insert(writer, 1);
    writer.commitRetaining();
    insert(writer, 2);
    writer.rollbackRetaining();
    EXPECT_TRUE(writer.isActive());
    EXPECT_EQ(countSeenBy(writer), 1);
}

TEST_F(Transactions, DestructorAndDisconnectRollBack)
{
    {
        Transaction scoped(db.attachment());
        insert(scoped, 1);
    }
    EXPECT_EQ(countSeenBy(reader), 0);
    insert(writer, 2);
    db.attachment().disconnect();
    EXPECT_FALSE(writer.isActive());
    db.attachment().connect(db.options());
    EXPECT_EQ(countSeenBy(writer), 0);
}

TEST_F(Transactions, StartTwiceIsAnError)
{
    writer.start();
    EXPECT_THROW(writer.start(), Error);
    writer.commit();
    writer.commit(); // nothing to do
}

TEST_F(Transactions, WaitsForAConflictingWriterThenFails)
{
    insert(writer, 1);
    writer.commit();
    Statement update1(db.attachment(), writer, "update T set ID = 5");
    update1.execute();
    // A second writer of the same row would wait; a read-only reader sees the old value.
    Transaction readOnly(db.attachment(), TransactionOptions{.readOnly = true});
    Statement read(db.attachment(), readOnly, "select ID from T");
    EXPECT_EQ(read.executeScalar().toInt(), 1);
    Statement write(db.attachment(), readOnly, "update T set ID = 6");
    EXPECT_THROW(write.execute(), Error);
}

// A writer with a lock time-out waits that long for a row another attachment's
// transaction holds, then fails with a conflict; without one it would wait on. The
// engine counts the time-out in whole seconds of the clock, so a wait of N seconds
// ends between N - 1 and N seconds after it began.
TEST_F(Transactions, LockTimeOutBoundsTheWait)
{
    insert(writer, 1);
    writer.commit();
    Statement hold(db.attachment(), writer, "update T set ID = 5");
    hold.execute();
    Attachment other(dbtest::client());
    other.connect(db.options());
    Transaction bounded(other, TransactionOptions{.lockTimeoutSeconds = 2});
    Statement write(other, bounded, "update T set ID = 6");
    QElapsedTimer clock;
    clock.start();
    try {
        write.execute();
        ADD_FAILURE() << "the write did not wait for the held row";
    } catch (const Error &error) {
        // The engine tells a record lock's time-out as an update conflict.
        EXPECT_TRUE(error.hasCode(isc_update_conflict) || error.hasCode(isc_lock_timeout)) << error.message().toStdString();
    }
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_LT(clock.elapsed(), 4000);
}

TEST_F(Transactions, MovedTransactionCarriesItsWork)
{
    Transaction first(db.attachment());
    insert(first, 1);
    Transaction moved(std::move(first));
    EXPECT_TRUE(moved.isActive());
    EXPECT_FALSE(first.isActive());
    moved.commit();
    EXPECT_EQ(countSeenBy(reader), 1);
    insert(first, 2); // the moved-from one starts again on use
    first.commit();
    EXPECT_EQ(countSeenBy(reader), 2);
}

TEST_F(Transactions, MoveAssignmentRollsBackTheTargetsOwnWork)
{
    Transaction target(db.attachment());
    insert(target, 1);
    Transaction source(db.attachment());
    insert(source, 2);
    target = std::move(source);
    target.commit();
    Statement ids(db.attachment(), reader, "select list(ID) from T");
    EXPECT_EQ(ids.executeScalar().toString(), "2");
}

TEST_F(Transactions, MovedTransactionsAreStillRolledBackOnDisconnect)
{
    std::vector<Transaction> all;
    for (int id = 1; id <= 5; ++id) { // the vector moves them as it grows
        all.emplace_back(db.attachment());
        insert(all.back(), id);
    }
    db.attachment().disconnect();
    for (const Transaction &tr : all)
        EXPECT_FALSE(tr.isActive());
    db.attachment().connect(db.options());
    EXPECT_EQ(countSeenBy(reader), 0);
}

// The attachments' lists of what to release follow the moves: a transaction moved from
// one attachment to another is rolled back with the second, no longer with the first,
// and the ones around it in a list stay in it when it leaves.
TEST_F(Transactions, MoveAssignedTransactionFollowsItsNewAttachment)
{
    Attachment other(dbtest::client());
    other.connect(db.options());
    Transaction before(other);
    Transaction target(other);
    Transaction after(other);
    Transaction source(db.attachment());
    insert(source, 1);
    for (Transaction *tr : {&before, &after})
        countSeenByOn(other, *tr);
    target = std::move(source);
    ASSERT_TRUE(target.isActive());

    other.disconnect();
    EXPECT_TRUE(target.isActive());
    EXPECT_FALSE(before.isActive());
    EXPECT_FALSE(after.isActive());
    db.attachment().disconnect();
    EXPECT_FALSE(target.isActive());
    db.attachment().connect(db.options());
    EXPECT_EQ(countSeenBy(reader), 0);
}
