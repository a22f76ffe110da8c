#pragma once
#include "platform/db/Statement.h"

#include <QDate>
#include <QString>
#include <functional>
#include <stdexcept>

namespace fb {
class Attachment;
class Transaction;
}

// An upload whose exchange failed (no reply, time-out, non-2xx status).
class UploadFailed : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The stock and sales uploads of the exchange cycle: the three queries of the
// data module, the text, the archive and the post.
class ExchangeUploads
{
public:
    using Log = std::function<void(const QString &)>;
    ExchangeUploads(fb::Attachment &db, fb::Transaction &tr, Log log);

    // Throws fb::Error on a database error, UploadFailed when the post failed.
    void UploadStock(const QString &computerId, const QString &pointCode);
    void UploadSales(const QDate &day, const QString &computerId, const QString &pointCode);

    // The upload texts alone (for the benchmark and the checks).
    QByteArray stockText(const QString &pointCode);
    QByteArray salesText(const QDate &day);
    int countSales(const QDate &day);

    fb::Statement SQLGetOstatki;
    fb::Statement SQLGetSales;
    fb::Statement SQLCountSales;

private:
    fb::Transaction &tr_;
    Log log_;
};

namespace sync_sql {
extern const char *const kGetOstatki;
extern const char *const kGetSales;
extern const char *const kCountSales;
}
