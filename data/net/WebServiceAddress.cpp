/*
 * Resolves the web-service host from a runtime override, else the environment's address read once,
 * else the compile-time default, and builds http URLs on it.
 */
#include "data/net/WebServiceAddress.h"
#include "platform/sys/Environment.h"

#ifndef KVIRON_DEFAULT_SERVER
#define KVIRON_DEFAULT_SERVER "localhost"
#endif

namespace net {
namespace {
QString &overrideAddress()
{
    static QString value;
    return value;
}

QString environmentOrDefault()
{
    // Evaluated on the first call only; an environment value that is set but blank yields an empty
    // address, not the default.
    static const QString value = [] {
        const auto &env = sys::Environment::current().serverAddress;
        return env ? env->trimmed() : QStringLiteral(KVIRON_DEFAULT_SERVER);
    }();
    return value;
}
}

QString webServiceAddress() { return overrideAddress().isEmpty() ? environmentOrDefault() : overrideAddress(); }

void setWebServiceAddress(const QString &hostPort) { overrideAddress() = hostPort.trimmed(); }

QString webServiceUrl(const QString &path)
{
    QString relative = path;
    // Every leading slash goes, e.g. "//a/b" becomes "a/b".
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    return QStringLiteral("http://") + webServiceAddress() + QLatin1Char('/') + relative;
}

}
