#pragma once
#include <QString>

namespace net {

// host[:port] of the web service: the override when set, else the
// environment's KVIRON_SERVER_ADDRESS, else the build default.
QString webServiceAddress();

// Test seam; an empty text removes the override.
void setWebServiceAddress(const QString &hostPort);

// "http://" + address + "/" + path (a leading "/" of path is not doubled).
QString webServiceUrl(const QString &path);

}
