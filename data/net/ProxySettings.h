#pragma once
#include <QString>

namespace net {

// The proxy fields of the settings form, read at each transfer.
struct ProxyConfig
{
    bool useProxy = false;
    QString host;
    QString port = QStringLiteral("3128");
    QString user;
    QString password;
};

// Implemented by the settings form (its live controls) or by the store.
class IProxySettings
{
public:
    virtual ~IProxySettings() = default;
    virtual ProxyConfig proxyConfig() const = 0;
};

// The source every transfer asks; nullptr (the default) means no proxy.
// The caller keeps the object alive while it is installed.
void setProxySettings(const IProxySettings *source);
ProxyConfig currentProxyConfig();

}
