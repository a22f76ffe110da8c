#pragma once
#include "data/receipt/ReceiptClose.h"
#include "data/receipt/ReceiptSnapshot.h"
#include <QString>
#include <QStringList>
#include <optional>

// The durable record of a register operation in progress (a sale or a return): a
// small file, written and synced to the disk before the print starts ("started",
// with the receipt as it is) and the moment the print is confirmed ("printed", with
// what the close writes), emptied after the close is committed. A crash between
// print and commit thus leaves the receipt's printed state for the next start.
class PrintedJournal
{
public:
    enum class State {
        Started,
        Printed
    };
    struct Entry
    {
        State state = State::Started;
        QString database; // the database the receipt belongs to
        CloseValues close;
        ReceiptSnapshot receipt; // its client and lines, for a row that is gone
    };

    // An empty path keeps nothing (no database file to stand beside).
    explicit PrintedJournal(QString path = {}) : path_(std::move(path)) {}

    // The sale journal of this program instance on a database: beside a local
    // database file ("<file>.receipt.<computer>.<slot>"), for a server database in
    // the program folder; one per workstation and instance (receipt::instanceStem).
    static QString pathFor(const QString &databaseName);
    // The same for returns.
    static QString returnPathFor(const QString &databaseName);
    // The stem both journals of this instance share; empty when every slot is taken.
    static QString instanceStemFor(const QString &databaseName);
    // The one sale journal of a database the earlier version kept for all its
    // instances: "<file>.receipt", for a server database "server-receipt.journal".
    static QString legacyPathFor(const QString &databaseName);
    // The sale journals of every computer and instance slot of a database (another
    // database's may be among them).
    static QStringList slotPathsOf(const QString &databaseName);
    // One database named twice (a local file by two spellings of its path).
    static bool sameDatabase(const QString &a, const QString &b);

    const QString &path() const { return path_; }
    // Replaces the record; false when it could not be made durable.
    bool write(const Entry &entry);
    // The record, when there is one that can be read.
    std::optional<Entry> read() const;
    // Removes the record and its file, durably.
    void clear();
    // Empties the record of a receipt whose close is committed, without a sync.
    void clearClosed();
    // Moves the record at `other`, when it is one of `database`, into this journal
    // when this one has none. A rename: of instances starting at once one takes it.
    bool takeOver(const QString &other, const QString &database);

private:
    QString path_;
};
