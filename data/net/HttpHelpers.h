#pragma once
#include "data/net/ExchangeFailure.h"
#include "data/net/NetTimeouts.h"
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

// The three transfers to the web service, each request sent once. An
// exchange that fails (no reply, a broken reply, a non-2xx status, a
// time-out, a reply above its cap: 4 MB of text, 256 MB for a stream)
// leaves the outputs as they were.

// GET url; on success lines := the Windows-1251 body split into lines.
// `failure` (when given) says how an exchange failed.
bool DownloadLines(const QString &url, QStringList &lines, std::chrono::milliseconds timeout = net::kSmallRequestTimeout,
                   net::ExchangeFailure *failure = nullptr);

// GET url; on success the whole body is written into target at its position.
bool DownloadStream(const QString &url, QIODevice &target, std::chrono::milliseconds timeout = net::kArchiveTransferTimeout);

// Multipart POST of one file part plus Name=Value fields; response := the
// reply body, empty when the exchange failed.
bool PostMultipart(const QString &url, const QString &fieldName, const QString &fileName, const QByteArray &data, const QStringList &fields,
                   QByteArray &response, std::chrono::milliseconds timeout = net::kArchiveTransferTimeout, net::ExchangeFailure *failure = nullptr);

namespace net {

// The Windows-1251 text split at CR LF, LF or CR; a final line break adds no line.
QStringList splitReplyLines(const QByteArray &body);

}
