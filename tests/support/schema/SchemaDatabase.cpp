/*
 * Builds, caches and inspects the schema template that database tests copy. templatePath names the
 * file by the scripts' hash and, under a file lock, has makeTemplate create it at a side name, run
 * the creation script and every upgrade through buildAtVersion and upgradeToCurrent, then rename
 * it into place. Both builders share one SchemaBuilder pattern: a transaction, a builder with a
 * never-empty error handler, and a commit after the steps. setAsyncWrites talks to the engine's
 * own interfaces to change a file's write mode. metadata turns the system tables into sorted text
 * lines so two databases can be compared line by line.
 */
#include "tests/support/schema/SchemaDatabase.h"

#include "data/db/DbScripts.h"
#include "data/db/SchemaCompletion.h"
#include "data/db/UserPasswords.h"
#include "platform/db/Client.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/support/dbtest/TestDatabase.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLockFile>

#include <stdexcept>

#include <unistd.h>

namespace schematest {
namespace {

QString templateFolder()
{
    // With the variable set, the template lives inside the build tree; without it, the user id in
    // the folder name keeps users who share one temporary folder from colliding over the same file
    // and lock.
    const QString root = qEnvironmentVariable("KVIRON_BUILD_DIR");
    if (root.isEmpty())
        return QDir(QDir::tempPath()).filePath(QStringLiteral("kviron-test-template-%1").arg(getuid()));
    return QDir(root).filePath(QStringLiteral("test-template"));
}

// SchemaBuilder and schema completion always get a callable: an empty handler becomes one that
// drops every statement error.
SchemaBuilder::StatementErrorHandler orIgnore(SchemaBuilder::StatementErrorHandler handler)
{
    if (handler)
        return handler;
    return [](const QString &, const QString &) {};
}

// The schema as the system tables describe it, with the engine's generated names
// (RDB$nnn domains of columns, INTEG_nn constraints) left out.
const char *const kMetadataQueries[] = {
    "select r.RDB$RELATION_NAME, r.RDB$RELATION_TYPE, rf.RDB$FIELD_NAME, rf.RDB$FIELD_POSITION,"
    " iif(rf.RDB$FIELD_SOURCE starting with 'RDB$', '', rf.RDB$FIELD_SOURCE), f.RDB$FIELD_TYPE,"
    " f.RDB$FIELD_SUB_TYPE, f.RDB$FIELD_LENGTH, f.RDB$FIELD_SCALE, f.RDB$FIELD_PRECISION,"
    " f.RDB$CHARACTER_LENGTH, f.RDB$SEGMENT_LENGTH, rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG,"
    " cast(rf.RDB$DEFAULT_SOURCE as varchar(200)), cast(f.RDB$DEFAULT_SOURCE as varchar(200))"
    " from RDB$RELATIONS r join RDB$RELATION_FIELDS rf on rf.RDB$RELATION_NAME = r.RDB$RELATION_NAME"
    " join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE"
    " where coalesce(r.RDB$SYSTEM_FLAG, 0) = 0 order by 1, 3",
    "select RDB$FIELD_NAME, RDB$FIELD_TYPE, RDB$FIELD_LENGTH, RDB$FIELD_SCALE, RDB$NULL_FLAG,"
    " cast(RDB$DEFAULT_SOURCE as varchar(200)), cast(RDB$VALIDATION_SOURCE as varchar(200))"
    " from RDB$FIELDS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$FIELD_NAME not starting with 'RDB$' order by 1",
    "select i.RDB$INDEX_NAME, i.RDB$RELATION_NAME, i.RDB$UNIQUE_FLAG, i.RDB$INDEX_TYPE,"
    " cast(i.RDB$EXPRESSION_SOURCE as varchar(300)), s.RDB$FIELD_NAME, s.RDB$FIELD_POSITION, i.RDB$FOREIGN_KEY"
    " from RDB$INDICES i left join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = i.RDB$INDEX_NAME"
    " where coalesce(i.RDB$SYSTEM_FLAG, 0) = 0 and i.RDB$INDEX_NAME not starting with 'RDB$'"
    " order by 1, 7",
    "select c.RDB$CONSTRAINT_NAME, c.RDB$CONSTRAINT_TYPE, c.RDB$RELATION_NAME,"
    " iif(c.RDB$INDEX_NAME starting with 'RDB$', '', c.RDB$INDEX_NAME), rc.RDB$UPDATE_RULE, rc.RDB$DELETE_RULE"
    " from RDB$RELATION_CONSTRAINTS c left join RDB$REF_CONSTRAINTS rc on rc.RDB$CONSTRAINT_NAME = c.RDB$CONSTRAINT_NAME"
    " where c.RDB$CONSTRAINT_NAME not starting with 'INTEG_' and c.RDB$RELATION_NAME not starting with 'RDB$'"
    " and c.RDB$RELATION_NAME not starting with 'MON$' order by 1",
    "select RDB$TRIGGER_NAME, RDB$RELATION_NAME, RDB$TRIGGER_TYPE, RDB$TRIGGER_SEQUENCE, RDB$TRIGGER_INACTIVE,"
    " cast(RDB$TRIGGER_SOURCE as varchar(8000))"
    " from RDB$TRIGGERS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by 1",
    "select RDB$PROCEDURE_NAME, RDB$PROCEDURE_TYPE, cast(RDB$PROCEDURE_SOURCE as varchar(16000))"
    " from RDB$PROCEDURES where coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by 1",
    "select p.RDB$PROCEDURE_NAME, p.RDB$PARAMETER_NAME, p.RDB$PARAMETER_TYPE, p.RDB$PARAMETER_NUMBER,"
    " f.RDB$FIELD_TYPE, f.RDB$FIELD_LENGTH, f.RDB$FIELD_SCALE, p.RDB$FIELD_SOURCE starting with 'RDB$'"
    " from RDB$PROCEDURE_PARAMETERS p join RDB$FIELDS f on f.RDB$FIELD_NAME = p.RDB$FIELD_SOURCE"
    " where coalesce(p.RDB$SYSTEM_FLAG, 0) = 0 order by 1, 3, 4",
    "select RDB$GENERATOR_NAME from RDB$GENERATORS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by 1",
    "select RDB$EXCEPTION_NAME, RDB$MESSAGE from RDB$EXCEPTIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by 1",
    "select cast(RDB$DESCRIPTION as varchar(200)) from RDB$DATABASE",
};

// The database is built at `path` + ".building" and renamed only when complete, so an interrupted
// build never leaves a file at `path` that templatePath's existence check would take for a
// finished template.
void makeTemplate(const QString &path)
{
    const QString building = path + QStringLiteral(".building");
    // A leftover side file from an earlier interrupted build is removed first, since creating a
    // database over an existing file fails.
    QFile::remove(building);
    {
        fb::Attachment db(dbtest::client());
        fb::CreateOptions create;
        create.database = building;
        // Copies of the template inherit this setting, which spares every copied test database a
        // disk wait at each commit.
        create.forcedWrites = false;
        db.create(create);
        // Creation plus upgrade steps up to the current version's marker, then upgradeToCurrent
        // for whatever follows the marker, the completion work and the password conversion.
        buildAtVersion(db, dbscripts::kCurrentVersion);
        upgradeToCurrent(db);
        // The attachment is closed, and its scope left, before the rename, so no open handle on
        // the side file remains.
        db.disconnect();
    }
    if (!QFile::rename(building, path))
        throw std::runtime_error("cannot store the template database");
}

}

// The DPB carries only the user name and a force-write value of 0; attaching with it stores the
// write mode in the file, and detaching right away leaves nothing open. The status and the builder
// are disposed on both paths.
void setAsyncWrites(const QString &path)
{
    fb::Client &client = dbtest::client();
    Firebird::IStatus *raw = client.master()->getStatus();
    Firebird::ThrowStatusWrapper status(raw);
    Firebird::IXpbBuilder *dpb = nullptr;
    try {
        dpb = client.util()->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&status, isc_dpb_user_name, "SYSDBA");
        dpb->insertInt(&status, isc_dpb_force_write, 0);
        Firebird::IAttachment *attachment =
            client.provider()->attachDatabase(&status, QFile::encodeName(path).constData(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
        attachment->detach(&status);
        dpb->dispose();
        raw->dispose();
    } catch (const Firebird::FbException &error) {
        // The error is built from the status before the status is disposed, because the failure's
        // text comes from it.
        const fb::Error failure = client.errorFrom(error.getStatus());
        if (dpb)
            dpb->dispose();
        raw->dispose();
        throw failure;
    }
}

QString memoryTempRoot()
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    // /dev/shm is used only when it exists as a directory and this process may write to it; every
    // other case falls back to the system's temporary folder.
    if (shm.isDir() && shm.isWritable())
        return shm.absoluteFilePath();
    return QDir::tempPath();
}

QString templatePath()
{
    const QString folder = templateFolder();
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot make the template folder");
    // Any change to the scripts changes the hash and so the file name, which makes a stale
    // template unreachable rather than reused.
    const QString path = QDir(folder).filePath(QStringLiteral("schema-") + QString::fromLatin1(dbscripts::scriptsHash()) + QStringLiteral(".fdb"));
    if (QFile::exists(path))
        return path;
    // Double-checked: the fast path above skips the lock when the template exists, and the check
    // is repeated after locking because another process may have finished it while this one
    // waited. The lock is released when `lock` goes out of scope.
    QLockFile lock(QDir(folder).filePath(QStringLiteral("template.lock")));
    // A stale-lock time of 0 keeps a slow build in another process from being treated as abandoned
    // just because it takes long.
    lock.setStaleLockTime(0);
    if (!lock.lock())
        throw std::runtime_error("cannot lock the template folder");
    if (!QFile::exists(path))
        makeTemplate(path);
    return path;
}

void buildAtVersion(fb::Attachment &db, int version, SchemaBuilder::StatementErrorHandler onError)
{
    // All steps share this one transaction and it is committed only after every step ran.
    fb::Transaction tr(db);
    SchemaBuilder builder(db, tr, orIgnore(std::move(onError)));
    builder.runCreationScript();
    // Version 5 or below means the creation script alone; above it, the upgrade runs up to that
    // version's marker.
    if (version > 5)
        builder.upgrade(version);
    tr.commit();
}

void upgradeToCurrent(fb::Attachment &db, SchemaBuilder::StatementErrorHandler onError)
{
    {
        fb::Transaction tr(db);
        // onError is copied, not moved, because schema completion below needs it as well.
        SchemaBuilder builder(db, tr, orIgnore(onError));
        builder.upgrade();
        tr.commit();
        // Completion runs only when the upgrade actually reached the current version; a database
        // whose upgrade stopped earlier skips it.
        if (builder.storedVersion() == dbscripts::kCurrentVersion)
            schemacompletion::run(db, orIgnore(onError));
    }
    // Runs after the upgrade transaction has been committed and its builder destroyed.
    userpasswords::convertPlainPasswords(db);
}

QStringList metadata(fb::Attachment &db)
{
    QStringList lines;
    for (const char *query : kMetadataQueries) {
        // Each query gets its own transaction and statement, destroyed before the next query.
        fb::Transaction tr(db);
        fb::Statement select(db, tr, QString::fromUtf8(query), fb::Statement::Parameters::None);
        select.execute();
        while (select.next()) {
            QStringList values;
            for (int i = 0; i < select.fieldCount(); ++i)
                values.append(select.value(i).toString().trimmed());
            // One line per row, columns joined by '|'; the queries' ORDER BY clauses keep the
            // lines in a stable order so equal schemas give equal lists.
            lines.append(values.join(QLatin1Char('|')));
        }
    }
    return lines;
}

}
