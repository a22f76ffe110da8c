#include "data/net/HttpExchange.h"
#include "data/net/ProxySettings.h"
#include "data/net/TransferGuard.h"
#include "platform/sys/CodePage.h"
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace net {
namespace {

void applyProxy(QNetworkAccessManager &manager, const ProxyConfig &config)
{
    if (!config.useProxy) {
        manager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        return;
    }
    manager.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, config.host, config.port.trimmed().toUShort()));
}

// Basic credentials sent with the request, in Windows-1251 like every text
// of the system (the client's own challenge handling knows only Latin-1).
void addProxyCredentials(QNetworkRequest &request, const ProxyConfig &config)
{
    if (!config.useProxy || config.user.isEmpty())
        return;
    const QByteArray pair = sys::toWindows1251(config.user) + ':' + sys::toWindows1251(config.password);
    request.setRawHeader("Proxy-Authorization", "Basic " + pair.toBase64());
}

QNetworkRequest makeRequest(const QString &url, const ProxyConfig &proxy)
{
    QNetworkRequest request{QUrl(url)};
    addProxyCredentials(request, proxy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // A redirect is a reply like any other non-2xx one: never followed into data.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    return request;
}

std::optional<QByteArray> waitForReply(QNetworkReply *reply, std::chrono::milliseconds timeout)
{
    std::unique_ptr<QNetworkReply> owner(reply);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline.start(effectiveTimeout(timeout));
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299)
        return std::nullopt;
    return reply->readAll();
}

template <typename Send>
std::optional<QByteArray> exchange(Send send, std::chrono::milliseconds timeout)
{
    TransferGuard guard;
    const ProxyConfig proxy = currentProxyConfig();
    QNetworkAccessManager manager;
    applyProxy(manager, proxy);
    return waitForReply(send(manager, proxy), timeout);
}

}

std::optional<QByteArray> httpGet(const QString &url, std::chrono::milliseconds timeout)
{
    return exchange([&](QNetworkAccessManager &m, const ProxyConfig &proxy) { return m.get(makeRequest(url, proxy)); },
                    timeout);
}

std::optional<QByteArray> httpPost(const QString &url, const QByteArray &contentType,
                                   const QByteArray &body, std::chrono::milliseconds timeout)
{
    return exchange(
        [&](QNetworkAccessManager &m, const ProxyConfig &proxy) {
            QNetworkRequest request = makeRequest(url, proxy);
            request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
            return m.post(request, body);
        },
        timeout);
}

}
