/*
 * Wraps the blocking httpGet and httpPost exchanges into the three transfers to the web service:
 * text lines decoded from Windows-1251, a raw body written to a device, and a multipart upload
 * with a fresh boundary for each post.
 */
#include "data/net/HttpHelpers.h"
#include "data/net/HttpExchange.h"
#include "data/net/Multipart.h"
#include "platform/sys/CodePage.h"
#include <QRegularExpression>

QStringList net::splitReplyLines(const QByteArray &body)
{
    const QString text = sys::fromWindows1251(body);
    if (text.isEmpty())
        return {};
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    // Splitting text that ends with a break yields one trailing empty piece, e.g. "a\r\nb\r\n"
    // gives a, b and an empty string; only that last piece is dropped.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool DownloadLines(const QString &url, QStringList &lines, std::chrono::milliseconds timeout, net::ExchangeFailure *failure)
{
    const auto body = net::httpGet(url, timeout, net::kTextReplyMaxBytes, failure);
    if (!body)
        return false;
    lines = net::splitReplyLines(*body);
    return true;
}

bool DownloadStream(const QString &url, QIODevice &target, std::chrono::milliseconds timeout)
{
    const auto body = net::httpGet(url, timeout, net::kArchiveReplyMaxBytes);
    if (!body)
        return false;
    // A short write, with fewer bytes written than the body holds, answers false, even though the
    // written part stays in target.
    return target.write(*body) == body->size();
}

bool PostMultipart(const QString &url, const QString &fieldName, const QString &fileName, const QByteArray &data, const QStringList &fields,
                   QByteArray &response, std::chrono::milliseconds timeout, net::ExchangeFailure *failure)
{
    const QByteArray boundary = net::newMultipartBoundary();
    const auto body = net::httpPost(url, net::multipartContentType(boundary), net::multipartBody(boundary, fieldName, fileName, data, fields), timeout,
                                    net::kTextReplyMaxBytes, failure);
    response = body.value_or(QByteArray());
    return body.has_value();
}
