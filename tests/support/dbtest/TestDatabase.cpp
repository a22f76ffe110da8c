/*
 * Provides tests with a database on a local file, either newly created or copied from an existing
 * file. It also provides free functions that run statements and read results on any attachment.
 * TestDatabase's own execute, scalar and rows forward to those functions with its attachment. Each
 * helper opens a transaction, runs one statement and commits, so nothing stays open between calls.
 */
#include "tests/support/dbtest/TestDatabase.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QFile>

#include <stdexcept>

namespace dbtest {

fb::Client &client() { return fb::Client::load(QStringLiteral("libfbclient.so.2")); }

// Opens a separate attachment to path and reads whether forced writes are on; the result is true
// only for the value 1.
bool forcedWritesOf(const QString &path)
{
    fb::Attachment db(client());
    fb::ConnectOptions options;
    options.database = path;
    db.connect(options);
    fb::Transaction tr(db);
    fb::Statement forced(db, tr, QStringLiteral("select MON$FORCED_WRITES from MON$DATABASE"));
    return forced.executeScalar().toInt() == 1;
}

TestDatabase::TestDatabase(const QString &fileName, const QString &copyOf) : attachment_(client())
{
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder");
    path_ = dir_.filePath(fileName);
    // An empty copyOf creates a fresh database; otherwise the file is copied and then attached.
    if (copyOf.isEmpty()) {
        fb::CreateOptions create;
        create.database = path_;
        attachment_.create(create);
        return;
    }
    if (!QFile::copy(copyOf, path_))
        throw std::runtime_error("cannot copy the database");
    // Owner read and write make the copy writable whatever the source file's mode was.
    QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
    attachment_.connect(options());
}

TestDatabase::~TestDatabase() { attachment_.disconnect(); }

fb::ConnectOptions TestDatabase::options() const
{
    fb::ConnectOptions options;
    options.database = path_;
    return options;
}

// Each statement commits before the next one runs, so when one throws, the earlier ones are
// already kept.
void execute(fb::Attachment &attachment, const QStringList &statements)
{
    for (const QString &sql : statements) {
        fb::Transaction transaction(attachment);
        fb::Statement statement(attachment, transaction, sql, fb::Statement::Parameters::None);
        statement.execute();
        transaction.commit();
    }
}

QVariant scalar(fb::Attachment &attachment, const QString &sql)
{
    fb::Transaction transaction(attachment);
    fb::Statement statement(attachment, transaction, sql, fb::Statement::Parameters::None);
    QVariant value = statement.executeScalar();
    // The statement is closed before the commit.
    statement.close();
    transaction.commit();
    return value;
}

QList<QVariantList> rows(fb::Attachment &attachment, const QString &sql)
{
    fb::Transaction transaction(attachment);
    fb::Statement statement(attachment, transaction, sql, fb::Statement::Parameters::None);
    statement.execute();
    QList<QVariantList> result;
    while (statement.next()) {
        QVariantList row;
        // Every field of each row is read by index, in select order.
        for (int i = 0; i < statement.fieldCount(); ++i)
            row.append(statement.value(i));
        result.append(row);
    }
    transaction.commit();
    return result;
}

void TestDatabase::execute(const QStringList &statements) { dbtest::execute(attachment_, statements); }

QVariant TestDatabase::scalar(const QString &sql) { return dbtest::scalar(attachment_, sql); }

QList<QVariantList> TestDatabase::rows(const QString &sql) { return dbtest::rows(attachment_, sql); }

} // namespace dbtest
