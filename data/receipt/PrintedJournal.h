#pragma once
#include "ReceiptClose.h"
#include <QString>
#include <optional>

// The durable record of a register payment in progress: a small file beside the
// database, written and synced to the disk before the print starts ("started")
// and the moment the print is confirmed ("printed", with what the close writes),
// removed after the close is committed. A crash between print and commit thus
// leaves the receipt's printed state for the next start.
class PrintedJournal
{
public:
    enum class State { Started, Printed };
    struct Entry
    {
        State state = State::Started;
        QString database; // the database the receipt belongs to
        CloseValues close;
    };

    // An empty path keeps nothing (no database file to stand beside).
    explicit PrintedJournal(QString path = {}) : path_(std::move(path)) {}

    // Beside a local database file ("<file>.receipt"); for a server database in the
    // program folder, one journal per workstation.
    static QString pathFor(const QString &databaseName);

    const QString &path() const { return path_; }
    // Replaces the record; false when it could not be made durable.
    bool write(const Entry &entry);
    // The record, when there is one that can be read.
    std::optional<Entry> read() const;
    void clear();

private:
    QString path_;
};
