/*
 * Parses raw HTTP/1.1 request bytes into RecordedRequest values, and formats close-after-reply
 * responses for the fake service. takeRequest works on a per-connection buffer as bytes arrive. It
 * answers nothing until a whole head and body are present, then removes exactly those bytes and
 * leaves any following bytes for the next call.
 */
#include "tests/fakes/webservice/HttpWire.h"

namespace fakews {
namespace {

// Decodes a chunked body starting at pos; answers the end position, or -1
// while incomplete.
qsizetype decodeChunked(const QByteArray &buffer, qsizetype pos, QByteArray &body)
{
    for (;;) {
        const qsizetype lineEnd = buffer.indexOf("\r\n", pos);
        if (lineEnd < 0)
            return -1;
        bool ok = false;
        // Anything after ';' on the size line is dropped, and the size is hex, so "1a" means 26
        // bytes. A size line that does not parse is treated like incomplete input.
        const qsizetype size = buffer.mid(pos, lineEnd - pos).split(';').first().trimmed().toLongLong(&ok, 16);
        if (!ok)
            return -1;
        pos = lineEnd + 2;
        if (size == 0) {
            const qsizetype trailerEnd = buffer.indexOf("\r\n", pos);
            // After the zero-size chunk only the next CR LF is sought. With no trailers, that is
            // the blank line ending the body.
            return trailerEnd < 0 ? -1 : trailerEnd + 2;
        }
        // The chunk data and its trailing CR LF must both be present before copying. For example,
        // size 5 at pos 10 needs at least 17 bytes in the buffer.
        if (buffer.size() < pos + size + 2)
            return -1;
        body += buffer.mid(pos, size);
        pos += size + 2;
    }
}

QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 404: return "Not Found";
    case 407: return "Proxy Authentication Required";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    // Statuses not listed get the placeholder reason phrase "Status".
    default: return "Status";
    }
}

}

std::optional<RecordedRequest> takeRequest(QByteArray &buffer)
{
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    RecordedRequest request;
    request.head = buffer.left(headEnd + 4);
    // Lines are split on LF only. The CR is trimmed from the start line and chopped from each
    // header line below.
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> start = lines.first().trimmed().split(' ');
    // A request line with fewer than three parts leaves method, target and version empty, but
    // headers and body are still parsed.
    if (start.size() >= 3) {
        request.method = start[0];
        request.target = start[1];
        request.version = start[2];
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        const qsizetype colon = line.indexOf(':');
        // colon > 0 drops lines with no name. Names are kept as sent and values are trimmed.
        if (colon > 0)
            request.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    qsizetype end = headEnd + 4;
    if (request.header("Transfer-Encoding").toLower().contains("chunked")) {
        end = decodeChunked(buffer, end, request.body);
        if (end < 0)
            return std::nullopt;
    } else {
        // A missing or unparsable Content-Length gives 0, so such a request ends at the blank line
        // and has an empty body.
        const qsizetype length = request.header("Content-Length").toLongLong();
        if (buffer.size() < end + length)
            return std::nullopt;
        request.body = buffer.mid(end, length);
        end += length;
    }
    buffer.remove(0, end);
    return request;
}

QByteArray formatResponse(int status, const QByteArray &contentType, const QByteArray &body, const QByteArray &extraHeaders)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    out += "Content-Type: " + contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += extraHeaders;
    // Every response closes the connection. extraHeaders must already end each line with CR LF,
    // because it is inserted verbatim into the head.
    out += "Connection: close\r\n\r\n";
    return out + body;
}

}
