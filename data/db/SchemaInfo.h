#pragma once
#include <QString>

namespace fb {
class Attachment;
}

// What the system tables say about the schema, each read in a transaction of its own.
namespace schemainfo {

// Declared length in characters of a text column (0 when there is no such column).
int columnLength(fb::Attachment &db, const QString &table, const QString &column);
bool indexExists(fb::Attachment &db, const QString &name);
bool constraintExists(fb::Attachment &db, const QString &name);
// Runs one DDL statement (program text) in a transaction of its own, committed.
void runDdl(fb::Attachment &db, const QString &sql);

}
