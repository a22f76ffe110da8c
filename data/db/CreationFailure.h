#pragma once
#include "data/db/IConnectionSettings.h"

#include <QString>

namespace fb {
class Client;
class Error;
}

// Why a new database could not be made, and what is left of it.
namespace creationfailure {

// The engine refused because a file of that name is there already (made meanwhile
// by another workstation, say): it is not this creation's to remove.
bool fileExisted(const fb::Error &error);

// Why the creation failed, in Russian: the folder, the server's rights, the user and
// password, the character set; any other failure keeps the engine's text.
QString reasonText(const fb::Error &error, const ConnectionParams &params);

// Removes what a failed creation left at params.dbName: a local file directly, a
// server's file through the server (attached and dropped). Nothing when nothing is
// there. Empty on success, else why it stays.
QString removePartMade(fb::Client &client, const ConnectionParams &params);

}
