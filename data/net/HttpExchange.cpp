#include "data/net/HttpExchange.h"
#include "data/net/HttpWire.h"
#include "data/net/ProxySettings.h"
#include "data/net/TransferGuard.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/TcpConversation.h"
#include <QUrl>

namespace net {
namespace {

struct Request
{
    QByteArray method;
    QString url;
    QByteArray contentType;
    QByteArray body;
    bool withBody = false;
};

// Basic credentials sent with the request, in Windows-1251 like every text
// of the system.
QList<std::pair<QByteArray, QByteArray>> headersFor(const Request &request, const ProxyConfig &proxy)
{
    QList<std::pair<QByteArray, QByteArray>> headers;
    if (proxy.useProxy && !proxy.user.isEmpty()) {
        const QByteArray pair = sys::toWindows1251(proxy.user) + ':' + sys::toWindows1251(proxy.password);
        headers.append({"Proxy-Authorization", "Basic " + pair.toBase64()});
    }
    if (!request.contentType.isEmpty())
        headers.append({"Content-Type", request.contentType});
    return headers;
}

// One connection, one request written once, one reply read until the server
// closes: nothing is ever sent again on its own (an upload must not arrive
// twice). No reply, a broken or oversized reply, a non-2xx status (a
// redirect included) or the time-out fail the exchange.
std::optional<QByteArray> exchange(const Request &request, std::chrono::milliseconds timeout, qint64 maxBytes, ExchangeFailure &failure)
{
    TransferGuard guard;
    failure = ExchangeFailure::Unreachable;
    const QUrl url(request.url);
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host().isEmpty())
        return std::nullopt;
    const ProxyConfig proxy = currentProxyConfig();
    const quint16 port = quint16(url.port(80));
    QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (target.isEmpty())
        target = "/";
    if (proxy.useProxy)
        target = url.toEncoded(QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    const QByteArray host = url.host(QUrl::FullyEncoded).toLatin1() + (url.port() > 0 ? ':' + QByteArray::number(port) : QByteArray());
    const QByteArray bytes = formatRequest(request.method, target, host, headersFor(request, proxy), request.body, request.withBody);

    HttpReplyReader reader(maxBytes);
    HttpReplyReader::State state = HttpReplyReader::State::Incomplete;
    const auto received = [&](const QByteArray &chunk) {
        state = reader.add(chunk);
        return state != HttpReplyReader::State::Incomplete;
    };
    const QString peer = proxy.useProxy ? proxy.host : url.host();
    const quint16 peerPort = proxy.useProxy ? proxy.port.trimmed().toUShort() : port;
    const sys::TcpOutcome outcome = sys::converseOverTcp(peer, peerPort, bytes, effectiveTimeout(timeout), received);
    if (outcome.end == sys::TcpEnd::Closed && state == HttpReplyReader::State::Incomplete)
        state = reader.finish();
    if (state != HttpReplyReader::State::Complete || reader.status() < 200 || reader.status() > 299) {
        // A time-out counts as no connection, even after the request went out.
        failure = outcome.connected && outcome.end != sys::TcpEnd::TimedOut ? ExchangeFailure::Refused : ExchangeFailure::Unreachable;
        return std::nullopt;
    }
    failure = ExchangeFailure::None;
    return reader.body();
}

}

std::optional<QByteArray> httpGet(const QString &url, std::chrono::milliseconds timeout, qint64 maxBytes, ExchangeFailure *failure)
{
    ExchangeFailure kind;
    auto body = exchange({"GET", url, {}, {}, false}, timeout, maxBytes, kind);
    if (failure)
        *failure = kind;
    return body;
}

std::optional<QByteArray> httpPost(const QString &url, const QByteArray &contentType, const QByteArray &body, std::chrono::milliseconds timeout,
                                   qint64 maxBytes, ExchangeFailure *failure)
{
    ExchangeFailure kind;
    auto reply = exchange({"POST", url, contentType, body, true}, timeout, maxBytes, kind);
    if (failure)
        *failure = kind;
    return reply;
}

}
