#include "SchemaDatabase.h"

#include "data/db/DbScripts.h"
#include "data/db/UserPasswords.h"
#include "platform/db/Client.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/support/dbtest/TempDatabase.h"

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

SchemaDatabase::SchemaDatabase(const QString &fileName)
    : attachment_(dbtest::client())
{
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder");
    path_ = dir_.filePath(fileName);
    if (!QFile::copy(templatePath(), path_))
        throw std::runtime_error("cannot copy the template database");
    QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
    attachment_.connect(options());
}

SchemaDatabase::~SchemaDatabase()
{
    attachment_.disconnect();
}

fb::ConnectOptions SchemaDatabase::options() const
{
    fb::ConnectOptions options;
    options.database = path_;
    return options;
}

void SchemaDatabase::execute(const QStringList &statements)
{
    for (const QString &sql : statements) {
        fb::Transaction transaction(attachment_);
        fb::Statement statement(attachment_, transaction, sql, fb::Statement::Parameters::None);
        statement.execute();
        transaction.commit();
    }
}

QVariant SchemaDatabase::scalar(const QString &sql)
{
    fb::Transaction transaction(attachment_);
    fb::Statement statement(attachment_, transaction, sql, fb::Statement::Parameters::None);
    QVariant value = statement.executeScalar();
    statement.close();
    transaction.commit();
    return value;
}

QList<QVariantList> SchemaDatabase::rows(const QString &sql)
{
    fb::Transaction transaction(attachment_);
    fb::Statement statement(attachment_, transaction, sql, fb::Statement::Parameters::None);
    statement.execute();
    QList<QVariantList> result;
    while (statement.next()) {
        QVariantList row;
        for (int i = 0; i < statement.fieldCount(); ++i)
            row.append(statement.value(i));
        result.append(row);
    }
    transaction.commit();
    return result;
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
