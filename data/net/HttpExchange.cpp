#include "data/net/HttpExchange.h"
#include "data/net/ProxySettings.h"
#include "data/net/TransferGuard.h"
#include <QAuthenticator>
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
    manager.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, config.host, config.port.trimmed().toUShort(),
                                   config.user, config.password));
    // Credentials are offered once; a refused pair ends the exchange.
    auto offered = std::make_shared<bool>(false);
    QObject::connect(&manager, &QNetworkAccessManager::proxyAuthenticationRequired, &manager,
                     [config, offered](const QNetworkProxy &, QAuthenticator *auth) {
                         if (*offered)
                             return;
                         *offered = true;
                         auth->setUser(config.user);
                         auth->setPassword(config.password);
                     });
}

QNetworkRequest makeRequest(const QString &url)
{
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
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
    QNetworkAccessManager manager;
    applyProxy(manager, currentProxyConfig());
    return waitForReply(send(manager), timeout);
}

}

std::optional<QByteArray> httpGet(const QString &url, std::chrono::milliseconds timeout)
{
    return exchange([&](QNetworkAccessManager &m) { return m.get(makeRequest(url)); }, timeout);
}

std::optional<QByteArray> httpPost(const QString &url, const QByteArray &contentType,
                                   const QByteArray &body, std::chrono::milliseconds timeout)
{
    return exchange(
        [&](QNetworkAccessManager &m) {
            QNetworkRequest request = makeRequest(url);
            request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
            return m.post(request, body);
        },
        timeout);
}

}
