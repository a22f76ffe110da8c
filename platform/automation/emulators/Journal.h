#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace automation::emulators {

// One member access of a driver on an emulated server.
struct JournalEntry
{
    enum Kind {
        Write,
        Read,
        Call
    };
    Kind kind = Call;
    QString member;
    QVariant value; // written or read value; unused for calls
    int code = 0;   // answer of a call
    // "W Password=30", "R ECRMode=2", "C Sale=0"
    QString text() const;
};

class Journal
{
public:
    void add(const JournalEntry &entry) { m_entries.append(entry); }
    void clear() { m_entries.clear(); }
    const QList<JournalEntry> &entries() const { return m_entries; }
    // Every entry as text, in order.
    QStringList lines() const;
    // The names of the methods called, in order.
    QStringList calls() const;
    // The value last written to a property, or an invalid value.
    QVariant lastWrite(const QString &member) const;

private:
    QList<JournalEntry> m_entries;
};

}
