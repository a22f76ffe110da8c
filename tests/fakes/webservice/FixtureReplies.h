#pragma once
#include "tests/fakes/webservice/FakeWebService.h"

namespace fakews {

// The reply of a script of the web service built from the fixture folder;
// status 404 with an HTML page for a path the service does not have.
RouteReply fixtureReplyFor(const QString &fixtureDir, const RecordedRequest &request);

// A text of the fixture folder (stored as UTF-8) in Windows-1251.
QByteArray fixtureText(const QString &fixtureDir, const QString &name);

}
