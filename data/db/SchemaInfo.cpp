/*
 * Answers schema questions from the engine's RDB$ system tables and runs single DDL statements.
 * Every query goes through scalar, which opens a read-only transaction, binds the values as :P0,
 * :P1 and so on, takes the first column of the first row and commits. runDdl uses an ordinary
 * transaction that is committed right after the statement, so no call depends on the caller's
 * transaction.
 */
#include "data/db/SchemaInfo.h"

#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QVariant>

namespace schemainfo {
namespace {

// Read-only: its commit writes nothing to the database.
QVariant scalar(fb::Attachment &db, const QString &sql, const QStringList &values)
{
    fb::Transaction tr(db, fb::TransactionOptions{.readOnly = true});
    fb::Statement select(db, tr, sql);
    // Parameter names follow the position in values: values[0] binds to :P0 and values[1] to :P1,
    // so the SQL text must use the same numbering.
    for (int i = 0; i < values.size(); ++i)
        select.setParam(QStringLiteral("P%1").arg(i), values[i]);
    const QVariant value = select.executeScalar();
    select.close();
    tr.commit();
    return value;
}

}

int columnLength(fb::Attachment &db, const QString &table, const QString &column)
{
    // When the table or column does not exist, the subquery yields no value and toInt gives 0,
    // which matches the header's promise.
    return scalar(db,
                  QStringLiteral("select f.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS r"
                                 " join RDB$FIELDS f on f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE"
                                 " where r.RDB$RELATION_NAME = :P0 and r.RDB$FIELD_NAME = :P1"),
                  {table, column})
        .toInt();
}

bool indexExists(fb::Attachment &db, const QString &name)
{
    // count(*) always returns one row, so a missing index reads as 0 and gives false rather than
    // an error.
    return scalar(db, QStringLiteral("select count(*) from RDB$INDICES where RDB$INDEX_NAME = :P0"), {name}).toInt() > 0;
}

bool constraintExists(fb::Attachment &db, const QString &name)
{
    return scalar(db, QStringLiteral("select count(*) from RDB$RELATION_CONSTRAINTS where RDB$CONSTRAINT_NAME = :P0"), {name}).toInt() > 0;
}

void runDdl(fb::Attachment &db, const QString &sql)
{
    fb::Transaction tr(db);
    fb::Statement ddl(db, tr, sql, fb::Statement::Parameters::None);
    ddl.execute();
    tr.commit();
}

}
