#pragma once
#include "data/net/NetTimeouts.h"
#include <QByteArray>
#include <QString>
#include <optional>

namespace net {

// One blocking HTTP exchange through the current proxy settings. The wait
// runs a local event loop that excludes user input and holds a
// TransferGuard. Answers the reply body when the exchange completed with a
// 2xx status; nothing on no reply, a non-2xx status or a time-out.
std::optional<QByteArray> httpGet(const QString &url, std::chrono::milliseconds timeout);
std::optional<QByteArray> httpPost(const QString &url, const QByteArray &contentType,
                                   const QByteArray &body, std::chrono::milliseconds timeout);

}
