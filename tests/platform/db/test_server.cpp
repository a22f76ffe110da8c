/*
 * Tests against a Firebird server reached over TCP on this machine. Each test is skipped through
 * DBTEST_REQUIRE_SERVER when LoopbackServer::probe finds no server. ServerDatabase names its
 * database as the server's host, ":" and the local path.
 */
#include "tests/support/dbtest/LoopbackServer.h"
#include "tests/support/dbtest/TestDatabase.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include <gtest/gtest.h>

using namespace fb;

TEST(Server, AttachesThroughLocalhostPath)
{
    const auto server = dbtest::LoopbackServer::probe();
    DBTEST_REQUIRE_SERVER(server);
    dbtest::ServerDatabase db(server);
    ASSERT_EQ(db.serverName(), server.host() + ":" + db.localPath());
    ASSERT_TRUE(db.serverName().startsWith("localhost/"));

    Attachment second(dbtest::client());
    second.connect(db.options());
    Transaction tr(second);
    Statement protocol(second, tr, "select mon$remote_protocol from mon$attachments where mon$attachment_id = current_connection");
    // The attachment's own mon$remote_protocol starts with TCP, so the attach went over the
    // network and not through the embedded engine.
    EXPECT_TRUE(protocol.executeScalar().toString().startsWith("TCP"));
    Statement st(second, tr, "select cast(:S as varchar(20)) from rdb$database");
    // A Cyrillic parameter must survive the network and the charset conversion both ways.
    st.setParam("S", "Ёжик");
    EXPECT_EQ(st.executeScalar().toString(), "Ёжик");
}

TEST(Server, WrongPasswordIsRefused)
{
    const auto server = dbtest::LoopbackServer::probe();
    DBTEST_REQUIRE_SERVER(server);
    dbtest::ServerDatabase db(server);
    ConnectOptions options = db.options();
    options.password = "wrong";
    Attachment a(dbtest::client());
    // A wrong password makes connect throw Error.
    EXPECT_THROW(a.connect(options), Error);
}
