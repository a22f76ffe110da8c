#pragma once
#include "data/net/ExchangeFailure.h"
#include "platform/db/Statement.h"

#include <QDate>
#include <QString>
#include <functional>
#include <stdexcept>

namespace fb {
class Attachment;
class Transaction;
}

// An upload that could not reach the web service (no connection, time-out):
// the cycle ends.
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
    // refused: told the text of an upload that the service refused (an error
    // status, a broken reply), so the cycle can go on with the next upload;
    // without it such an upload throws UploadFailed as well.
    ExchangeUploads(fb::Attachment &db, fb::Transaction &tr, Log log, Log refused = {});

    // Throws fb::Error on a database error, UploadFailed when the service
    // could not be reached (or refused the upload and nobody is told).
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
    // Logs the end of a post that completed; otherwise refuses or throws.
    void posted(bool done, net::ExchangeFailure failure, const QString &doneText, const QString &failedText);

    fb::Transaction &tr_;
    Log log_;
    Log refused_;
};

namespace syncsql {
extern const char *const kGetOstatki;
extern const char *const kGetSales;
extern const char *const kCountSales;
}
