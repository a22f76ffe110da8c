#pragma once
#include <QHash>
#include <QString>

namespace invoice {

// The catalogue names one file's transaction has written, by kind and server id, so
// each name is written once per file.
class WrittenNames
{
public:
    void clear() { written_.clear(); }
    // True when the name still has to be written, and notes it as written. An empty
    // name (the id alone) needs no write once the id has any row of this file.
    bool write(QLatin1StringView kind, const QString &serverId, const QString &name);

private:
    QHash<QString, QString> written_; // kind and id, the name last written
};

}
