#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace fakews {

// One request exactly as the fake web service received it.
struct RecordedRequest
{
    QByteArray method;
    QByteArray target; // as sent: origin form, or absolute form through a proxy
    QByteArray version;
    QList<std::pair<QByteArray, QByteArray>> headers; // in order, names as sent
    QByteArray head;                                  // request line and headers, raw
    QByteArray body;                                  // decoded when sent chunked

    QByteArray header(const QByteArray &name) const; // first match, any case
    bool hasHeader(const QByteArray &name) const;
    QString path() const;                                              // "/dir/script.php"
    std::optional<QByteArray> queryValue(const QByteArray &key) const; // raw, not decoded
    QByteArray rawQuery() const;
};

// One part of a multipart body.
struct MultipartPart
{
    QByteArray headers; // the part's header lines, raw
    QByteArray content;
};

// The parts of a multipart/form-data request (boundary from its content type).
QList<MultipartPart> multipartParts(const RecordedRequest &request);

}
