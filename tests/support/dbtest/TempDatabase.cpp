/*
 * Creates a new Firebird database file in a temporary folder through the client library, keeps it
 * attached, and disconnects in the destructor, while the folder removes the file. execute runs
 * each statement in its own transaction and commits it before the next one runs.
 */
#include "TempDatabase.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include <stdexcept>

namespace dbtest {

fb::Client &client()
{
    return fb::Client::load(QStringLiteral("libfbclient.so.2"));
}

TempDatabase::TempDatabase(const QString &fileName)
    : attachment_(client())
{
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder");
    path_ = dir_.filePath(fileName);
    fb::CreateOptions create;
    create.database = path_;
    attachment_.create(create);
}

TempDatabase::~TempDatabase()
{
    attachment_.disconnect();
}

fb::ConnectOptions TempDatabase::options() const
{
    fb::ConnectOptions options;
    options.database = path_;
    return options;
}

void TempDatabase::execute(const QStringList &statements)
{
    for (const QString &sql : statements) {
        fb::Transaction transaction(attachment_);
        fb::Statement statement(attachment_, transaction, sql, fb::Statement::Parameters::None);
        statement.execute();
        transaction.commit();
    }
}

} // namespace dbtest
