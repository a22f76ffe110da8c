#pragma once
#include "tests/support/dbtest/LoopbackServer.h"

#include <memory>

namespace schematest {

// The program's empty database (the template) on the loopback server: a server
// database made through the server, its file then replaced by the template, named
// as the server names it. Dropped at the end.
class ServerTemplate
{
public:
    explicit ServerTemplate(const dbtest::LoopbackServer &server);

    QString serverName() const { return database_->serverName(); }
    fb::ConnectOptions options() const { return database_->options(); }

private:
    std::unique_ptr<dbtest::ServerDatabase> database_;
};

}
