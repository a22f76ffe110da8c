#pragma once
#include "tests/fakes/webservice/RecordedRequest.h"
#include <QByteArray>
#include <optional>

namespace fakews {

// Takes one complete request off the front of buffer, or nothing while it
// is incomplete. Understands Content-Length and chunked bodies.
std::optional<RecordedRequest> takeRequest(QByteArray &buffer);

// A whole HTTP/1.1 response that closes the connection.
QByteArray formatResponse(int status, const QByteArray &contentType, const QByteArray &body, const QByteArray &extraHeaders = {});

}
