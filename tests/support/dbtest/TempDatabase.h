#pragma once
#include "platform/db/Attachment.h"
#include <QTemporaryDir>

namespace dbtest {

// The client every test uses (libfbclient.so.2 through the private engine root).
fb::Client &client();

// A new empty database (WIN1251, dialect 3, page size 4096) in its own temporary folder,
// connected as SYSDBA through the embedded engine. Removed with the folder.
class TempDatabase
{
public:
    explicit TempDatabase(const QString &fileName = QStringLiteral("test.fdb"));
    ~TempDatabase();

    const QString &path() const { return path_; }
    QString folder() const { return dir_.path(); }
    fb::Attachment &attachment() { return attachment_; }
    // What another attachment (or process) needs to open the same file.
    fb::ConnectOptions options() const;
    // Runs statements (no parameters), each in its own committed transaction.
    void execute(const QStringList &statements);
    void execute(const QString &statement) { execute(QStringList{statement}); }

private:
    QTemporaryDir dir_;
    QString path_;
    fb::Attachment attachment_;
};

} // namespace dbtest
