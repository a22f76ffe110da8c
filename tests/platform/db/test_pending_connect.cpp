/*
 * Tests for PendingConnect, which runs an attach on another thread and then calls an optional
 * continuation after a successful attach. finish() rethrows the attach's own Error once and later
 * calls return quietly. wait() only blocks, and the destructor waits when nobody finished.
 * sameConnection treats two ConnectOptions as the same only when every field matches.
 */
#include "platform/db/PendingConnect.h"
#include "platform/db/Attachment.h"
#include "platform/db/Error.h"
#include "tests/support/dbtest/TestDatabase.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <thread>

using namespace fb;

// The attach runs on a thread of its own with `then` after it; what `then` throws is
// dropped, the attach's own error waits for finish().
TEST(PendingConnect, AttachesOnAThreadAndKeepsItsErrorForTheFinish)
{
    dbtest::TestDatabase db;
    Attachment good(dbtest::client());
    std::thread::id ranOn;
    {
        // The continuation records its thread and then throws; finish must not pass that exception
        // on.
        PendingConnect pending(good, db.options(), [&] {
            ranOn = std::this_thread::get_id();
            throw std::runtime_error("dropped");
        });
        EXPECT_EQ(pending.options().database, db.path());
        EXPECT_NO_THROW(pending.finish());
    }
    EXPECT_TRUE(good.isConnected());
    // The continuation did run, on a thread other than the test's.
    EXPECT_NE(ranOn, std::thread::id());
    EXPECT_NE(ranOn, std::this_thread::get_id());

    ConnectOptions missing = db.options();
    // A file that does not exist in the test folder, so the attach fails.
    missing.database = db.folder() + QStringLiteral("/missing.fdb");
    std::optional<Error> direct;
    // A direct, synchronous attach first captures the error the pending one must reproduce.
    try {
        Attachment(dbtest::client()).connect(missing);
    } catch (const Error &error) {
        direct = error;
    }
    ASSERT_TRUE(direct);
    Attachment bad(dbtest::client());
    bool thenRan = false;
    PendingConnect failing(bad, missing, [&] { thenRan = true; });
    // wait() blocks until the attach ends but reports nothing, even though the attach failed.
    EXPECT_NO_THROW(failing.wait());
    EXPECT_FALSE(bad.isConnected());
    try {
        failing.finish();
        ADD_FAILURE() << "the failed attach was not thrown";
    } catch (const Error &error) {
        // Same gds codes and message as the direct attach, so a caller cannot tell the error
        // passed through a thread.
        EXPECT_EQ(error.gdsCodes(), direct->gdsCodes());
        EXPECT_EQ(error.message(), direct->message());
    }
    // The continuation runs only after a successful attach.
    EXPECT_FALSE(thenRan);
    EXPECT_NO_THROW(failing.finish()); // thrown once
}

// Nobody finished it: its end waits for the attach, and the attachment is usable after.
TEST(PendingConnect, UnfinishedAttachIsWaitedForAtItsEnd)
{
    dbtest::TestDatabase db;
    Attachment attachment(dbtest::client());
    {
        // Ending without finish must block until the attach is done; otherwise the check below
        // could see a half-finished connect.
        const PendingConnect pending(attachment, db.options());
    }
    ASSERT_TRUE(attachment.isConnected());
    attachment.disconnect();
    EXPECT_FALSE(attachment.isConnected());
}

TEST(PendingConnect, SameConnectionComparesEveryField)
{
    ConnectOptions a;
    a.database = QStringLiteral("/data/a.fdb");
    a.password = QStringLiteral("secret");
    EXPECT_TRUE(sameConnection(a, a));
    // Copies a, applies one change and reports whether sameConnection now says they differ; each
    // call tests a single field.
    const auto differs = [&a](auto change) {
        ConnectOptions b = a;
        change(b);
        return !sameConnection(a, b);
    };
    EXPECT_TRUE(differs([](ConnectOptions &b) { b.database = QStringLiteral("/data/b.fdb"); }));
    EXPECT_TRUE(differs([](ConnectOptions &b) { b.user = QStringLiteral("CASHIER"); }));
    EXPECT_TRUE(differs([](ConnectOptions &b) { b.password = QStringLiteral("other"); }));
    EXPECT_TRUE(differs([](ConnectOptions &b) { b.role = QStringLiteral("RDB$ADMIN"); }));
    EXPECT_TRUE(differs([](ConnectOptions &b) { b.charset = QStringLiteral("UTF8"); }));
    EXPECT_TRUE(differs([](ConnectOptions &b) { b.forcedWrites = true; }));
}
