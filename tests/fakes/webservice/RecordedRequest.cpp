/*
 * Reads header, path and query values out of a RecordedRequest, and splits a multipart/form-data
 * body into parts using the boundary from its Content-Type header. All lookups work on the raw
 * bytes as received, with no percent-decoding, and header names match in any case.
 */
#include "tests/fakes/webservice/RecordedRequest.h"

namespace fakews {

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &entry : headers)
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString RecordedRequest::path() const
{
    QByteArray t = target;
    const qsizetype scheme = t.indexOf("://");
    if (scheme >= 0) {
        const qsizetype slash = t.indexOf('/', scheme + 3);
        t = slash < 0 ? QByteArray("/") : t.mid(slash);
    }
    const qsizetype q = t.indexOf('?');
    return QString::fromLatin1(q < 0 ? t : t.left(q));
}

QByteArray RecordedRequest::rawQuery() const
{
    const qsizetype q = target.indexOf('?');
    return q < 0 ? QByteArray() : target.mid(q + 1);
}

std::optional<QByteArray> RecordedRequest::queryValue(const QByteArray &key) const
{
    for (const QByteArray &pair : rawQuery().split('&')) {
        const qsizetype eq = pair.indexOf('=');
        // Keys compare exactly and the first match wins. A bare key such as "flag" answers an
        // empty value, which tells it apart from an absent key, which answers nullopt.
        if ((eq < 0 ? pair : pair.left(eq)) == key)
            return eq < 0 ? QByteArray() : pair.mid(eq + 1);
    }
    return std::nullopt;
}

QList<MultipartPart> multipartParts(const RecordedRequest &request)
{
    const QByteArray type = request.header("Content-Type");
    const qsizetype at = type.indexOf("boundary=");
    if (at < 0)
        return {};
    // Each part starts after "--" plus the boundary, and a delimiter followed by "--" marks the
    // end.
    const QByteArray delimiter = "--" + type.mid(at + 9).trimmed();
    QList<MultipartPart> parts;
    qsizetype pos = request.body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        if (request.body.mid(pos, 2) == "--")
            break;
        pos += 2; // CR LF after the delimiter
        const qsizetype headEnd = request.body.indexOf("\r\n\r\n", pos);
        const qsizetype next = request.body.indexOf("\r\n" + delimiter, pos);
        // Parsing stops without error when a part has no blank line before the next delimiter, or
        // when there is no next delimiter; the parts found so far are returned.
        if (headEnd < 0 || next < 0 || headEnd > next)
            break;
        parts.append({request.body.mid(pos, headEnd - pos), request.body.mid(headEnd + 4, next - headEnd - 4)});
        // pos moves onto the next delimiter itself, skipping the CR LF that precedes it, which is
        // not part of the content.
        pos = next + 2;
    }
    return parts;
}

}
