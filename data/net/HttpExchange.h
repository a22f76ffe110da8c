#pragma once
#include "data/net/ExchangeFailure.h"
#include "data/net/NetTimeouts.h"
#include <QByteArray>
#include <QString>
#include <optional>

namespace net {

// Largest replies taken: text lines, and archives (catalogue, update).
inline constexpr qint64 kTextReplyMaxBytes = 4 * 1024 * 1024;
inline constexpr qint64 kArchiveReplyMaxBytes = 256 * 1024 * 1024;

// One blocking HTTP exchange through the current proxy settings, the request
// sent exactly once. The wait runs a local event loop that excludes user
// input and holds a TransferGuard. Answers the reply body when the exchange
// completed with a 2xx status; nothing on no reply, a broken reply, a body
// above maxBytes, a non-2xx status or a time-out; `failure` then says which kind.
std::optional<QByteArray> httpGet(const QString &url, std::chrono::milliseconds timeout, qint64 maxBytes = kTextReplyMaxBytes,
                                  ExchangeFailure *failure = nullptr);
std::optional<QByteArray> httpPost(const QString &url, const QByteArray &contentType, const QByteArray &body, std::chrono::milliseconds timeout,
                                   qint64 maxBytes = kTextReplyMaxBytes, ExchangeFailure *failure = nullptr);

}
