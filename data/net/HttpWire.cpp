/*
 * Parses one HTTP/1.1 reply incrementally: add appends bytes to buffer_ and reruns parse, which
 * reads the head once, then takes the body in chunks, by Content-Length, or as everything until
 * finish reports the close. Any failure clears body_ and latches Failed, so later add and finish
 * calls just return it. formatRequest builds the request, always with Connection: close.
 */
#include "data/net/HttpWire.h"
#include <QList>

namespace net {
namespace {
// A head whose blank line has not arrived within 64 KiB fails, so the head is never buffered
// without end.
constexpr qsizetype kMaxHeadBytes = 64 * 1024;

std::optional<qint64> parseLength(const QByteArray &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok && value >= 0 ? std::optional<qint64>(value) : std::nullopt;
}
}

HttpReplyReader::State HttpReplyReader::fail()
{
    state_ = State::Failed;
    body_.clear();
    return state_;
}

HttpReplyReader::State HttpReplyReader::add(const QByteArray &bytes)
{
    if (state_ != State::Incomplete)
        return state_;
    buffer_ += bytes;
    return parse();
}

HttpReplyReader::State HttpReplyReader::finish()
{
    if (state_ != State::Incomplete)
        return state_;
    // Only a body without length or chunks is ended by the close.
    if (headRead_ && !chunked_ && !contentLength_) {
        body_ += buffer_;
        buffer_.clear();
        if (body_.size() > maxBodyBytes_)
            return fail();
        return state_ = State::Complete;
    }
    return fail();
}

HttpReplyReader::State HttpReplyReader::parse()
{
    if (!headRead_) {
        const State head = parseHead();
        if (head != State::Complete)
            return head;
    }
    if (chunked_)
        return parseChunks();
    if (contentLength_) {
        if (buffer_.size() > *contentLength_)
            return fail(); // more than announced: not a reply we trust
        if (buffer_.size() < *contentLength_)
            return State::Incomplete;
        body_ = buffer_;
        buffer_.clear();
        return state_ = State::Complete;
    }
    // Without a length or chunks, only finish can end the body; meanwhile the cap is checked on
    // every arrival.
    if (body_.size() + buffer_.size() > maxBodyBytes_)
        return fail();
    return State::Incomplete;
}

HttpReplyReader::State HttpReplyReader::parseHead()
{
    const qsizetype end = buffer_.indexOf("\r\n\r\n");
    if (end < 0)
        return buffer_.size() > kMaxHeadBytes ? fail() : State::Incomplete;
    // Lines are split on LF alone; the trimmed() calls below remove each CR.
    const QList<QByteArray> lines = buffer_.left(end).split('\n');
    // Body bytes that arrived together with the head stay in buffer_ for parse.
    buffer_.remove(0, end + 4);
    const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
    bool ok = false;
    // Accepts e.g. "HTTP/1.1 200 OK": a version starting with HTTP/1. and a numeric status from
    // 100 to 999.
    if (statusLine.size() < 2 || !statusLine[0].startsWith("HTTP/1."))
        return fail();
    status_ = statusLine[1].toInt(&ok);
    if (!ok || status_ < 100 || status_ > 999)
        return fail();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // A header line with no colon, or with nothing before it, fails the whole reply.
        if (colon <= 0)
            return fail();
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "transfer-encoding" && value.toLower().contains("chunked")) {
            chunked_ = true;
        } else if (name == "content-length") {
            contentLength_ = parseLength(value);
            if (!contentLength_)
                return fail();
        }
    }
    // Chunked transfer takes precedence over a Content-Length also present in the head.
    if (chunked_)
        contentLength_.reset();
    if (contentLength_ && *contentLength_ > maxBodyBytes_)
        return fail();
    headRead_ = true;
    return State::Complete;
}

HttpReplyReader::State HttpReplyReader::parseChunks()
{
    for (;;) {
        const qsizetype lineEnd = buffer_.indexOf("\r\n");
        // A chunk-size line longer than 1024 bytes without its CRLF fails.
        if (lineEnd < 0)
            return buffer_.size() > 1024 ? fail() : State::Incomplete;
        QByteArray sizeText = buffer_.left(lineEnd);
        if (const qsizetype semicolon = sizeText.indexOf(';'); semicolon >= 0)
            sizeText.truncate(semicolon);
        bool ok = false;
        // The size is hex with any ;extension cut off, e.g. "1a;x=y" means 26 bytes.
        const qint64 size = sizeText.trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0 || body_.size() + size > maxBodyBytes_)
            return fail();
        if (size == 0) {
            // The last chunk; trailers are not used.
            return buffer_.indexOf("\r\n\r\n", lineEnd) >= 0 ? state_ = State::Complete : State::Incomplete;
        }
        // Waits for the size line, its CRLF, the data and the closing CRLF; e.g. "5\r\nhello\r\n"
        // needs 1+2+5+2 = 10 bytes.
        if (buffer_.size() < lineEnd + 2 + size + 2)
            return State::Incomplete;
        if (buffer_.mid(lineEnd + 2 + size, 2) != "\r\n")
            return fail();
        body_ += buffer_.mid(lineEnd + 2, size);
        buffer_.remove(0, lineEnd + 2 + size + 2);
    }
}

QByteArray formatRequest(const QByteArray &method, const QByteArray &target, const QByteArray &host, const QList<std::pair<QByteArray, QByteArray>> &headers,
                         const QByteArray &body, bool withBody)
{
    QByteArray out = method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const auto &[name, value] : headers)
        out += name + ": " + value + "\r\n";
    if (withBody)
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    if (withBody)
        out += body;
    return out;
}

}
