/*
 * Holds the installed source pointer and asks it on each call; without a source, a default
 * ProxyConfig results.
 */
#include "data/net/ProxySettings.h"

namespace net {
namespace {
const IProxySettings *g_source = nullptr;
}

void setProxySettings(const IProxySettings *source) { g_source = source; }

ProxyConfig currentProxyConfig() { return g_source ? g_source->proxyConfig() : ProxyConfig{}; }
}
