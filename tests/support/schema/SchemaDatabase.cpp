#include "SchemaDatabase.h"

#include "data/db/DbScripts.h"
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
    const QString root = qEnvironmentVariable("KVIRON_BUILD_DIR");
    if (root.isEmpty())
        return QDir(QDir::tempPath()).filePath(QStringLiteral("kviron-test-template-%1").arg(getuid()));
    return QDir(root).filePath(QStringLiteral("test-template"));
}

SchemaBuilder::StatementErrorHandler orIgnore(SchemaBuilder::StatementErrorHandler handler)
{
    if (handler)
        return handler;
    return [](const QString &, const QString &) {};
}

void makeTemplate(const QString &path)
{
    const QString building = path + QStringLiteral(".building");
    QFile::remove(building);
    {
        fb::Attachment db(dbtest::client());
        fb::CreateOptions create;
        create.database = building;
        db.create(create);
        db.disconnect();
        setAsyncWrites(building);
        db.connect(create);
        buildAtVersion(db, dbscripts::kCurrentVersion);
        upgradeToCurrent(db);
        db.disconnect();
    }
    if (!QFile::rename(building, path))
        throw std::runtime_error("cannot store the template database");
}

}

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
        Firebird::IAttachment *attachment = client.provider()->attachDatabase(
            &status, QFile::encodeName(path).constData(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
        attachment->detach(&status);
        dpb->dispose();
        raw->dispose();
    } catch (const Firebird::FbException &error) {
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
    if (shm.isDir() && shm.isWritable())
        return shm.absoluteFilePath();
    return QDir::tempPath();
}

QString templatePath()
{
    const QString folder = templateFolder();
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot make the template folder");
    const QString path = QDir(folder).filePath(QStringLiteral("schema-") + QString::fromLatin1(dbscripts::scriptsHash())
                                               + QStringLiteral(".fdb"));
    if (QFile::exists(path))
        return path;
    QLockFile lock(QDir(folder).filePath(QStringLiteral("template.lock")));
    lock.setStaleLockTime(0);
    if (!lock.lock())
        throw std::runtime_error("cannot lock the template folder");
    if (!QFile::exists(path))
        makeTemplate(path);
    return path;
}

void buildAtVersion(fb::Attachment &db, int version, SchemaBuilder::StatementErrorHandler onError)
{
    fb::Transaction tr(db);
    SchemaBuilder builder(db, tr, orIgnore(std::move(onError)));
    builder.runCreationScript();
    if (version > 5)
        builder.upgrade(version);
    tr.commit();
}

void upgradeToCurrent(fb::Attachment &db, SchemaBuilder::StatementErrorHandler onError)
{
    {
        fb::Transaction tr(db);
        SchemaBuilder(db, tr, orIgnore(std::move(onError))).upgrade();
        tr.commit();
    }
    userpasswords::convertPlainPasswords(db);
}

}
