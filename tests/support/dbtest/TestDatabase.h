#pragma once
#include "platform/db/Attachment.h"

#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

namespace dbtest {

// The client every test uses (libfbclient.so.2 through the private engine root).
fb::Client &client();

// Runs statements (no parameters) on an attachment, each in its own committed transaction.
void execute(fb::Attachment &attachment, const QStringList &statements);
// The first column of the first row of a select, in its own transaction.
QVariant scalar(fb::Attachment &attachment, const QString &sql);
// Every row of a select, each as its column values, in its own transaction.
QList<QVariantList> rows(fb::Attachment &attachment, const QString &sql);

// Forced writes of the database file `path`, as a new attachment reads them.
bool forcedWritesOf(const QString &path);

// A database of a test in its own temporary folder, connected as SYSDBA through the
// embedded engine; removed with the folder. Without `copyOf` a new empty database
// (WIN1251, dialect 3, page size 4096), else a copy of that file.
class TestDatabase
{
public:
    explicit TestDatabase(const QString &fileName = QStringLiteral("test.fdb"), const QString &copyOf = {});
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    // A copy of the database file `source` in its own temporary folder.
    static TestDatabase copyOf(const QString &source, const QString &fileName = QStringLiteral("test.fdb")) { return TestDatabase(fileName, source); }

    const QString &path() const { return path_; }
    QString folder() const { return dir_.path(); }
    fb::Attachment &attachment() { return attachment_; }
    // What another attachment (or process) needs to open the same file.
    fb::ConnectOptions options() const;

    // Runs statements (no parameters), each in its own committed transaction.
    void execute(const QStringList &statements);
    void execute(const QString &statement) { execute(QStringList{statement}); }
    // The first column of the first row of a select, in its own transaction.
    QVariant scalar(const QString &sql);
    // Every row of a select, each as its column values.
    QList<QVariantList> rows(const QString &sql);

private:
    QTemporaryDir dir_;
    QString path_;
    fb::Attachment attachment_;
};

} // namespace dbtest
