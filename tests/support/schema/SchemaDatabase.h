#pragma once
#include "data/db/SchemaBuilder.h"
#include "platform/db/Attachment.h"
#include "tests/support/dbtest/TestDatabase.h"

#include <QStringList>

namespace schematest {

// The template database at the current schema version, made once per build tree with
// the program's own creation and upgrade scripts (and the password conversion) and
// kept as $KVIRON_BUILD_DIR/test-template/schema-<hash of the scripts>.fdb (without
// KVIRON_BUILD_DIR: kviron-test-template-<uid> in the temporary folder), with forced
// writes off. Made under a file lock, so parallel test processes wait for the first
// one. Throws std::runtime_error or fb::Error.
QString templatePath();

// Turns off forced writes of a database file that nobody has open, so that tests
// which run many commits do not wait for the disk at each. Throws fb::Error.
void setAsyncWrites(const QString &path);

// A temporary folder in memory (/dev/shm) where there is one, else in the system's
// temporary folder: for tests that let the program create a database itself.
QString memoryTempRoot();

// A copy of the template in its own temporary folder.
inline dbtest::TestDatabase templateCopy(const QString &fileName = QStringLiteral("test.fdb"))
{
    return dbtest::TestDatabase::copyOf(templatePath(), fileName);
}

// Makes `db` (a new, empty database) the schema of version `version`: the creation
// script, then the upgrade steps before that version's marker (5 = creation alone).
// Statement errors go to onError (ignored when empty).
void buildAtVersion(fb::Attachment &db, int version, SchemaBuilder::StatementErrorHandler onError = {});

// Runs the upgrade of `db` from its stored version to the end, the work after the
// marker steps and the password conversion, as the program's start-up does.
void upgradeToCurrent(fb::Attachment &db, SchemaBuilder::StatementErrorHandler onError = {});

// The schema as the system tables describe it (columns, domains, indices, constraints,
// triggers and procedures with their sources, sequences, exceptions), one line per
// item, with the engine's generated names left out: equal lines, equal schemas.
QStringList metadata(fb::Attachment &db);

}
