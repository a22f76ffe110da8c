#pragma once
#include <QString>

namespace fb {
class Error;
}

// Why a database could not be opened, as far as creating a new one is concerned.
namespace openfailure {

// The open failed because the database file does not exist (the engine's I/O error
// with "no such file"), whatever the folder.
bool saysMissing(const fb::Error &error, const QString &databaseName);

// The open failed only because the database file does not exist (the engine's I/O
// error with "no such file"), and the folder it would go in exists: a new database
// may be made there. Any other failure (lock conflict, wrong password, damaged file,
// unreachable server) must not lead to a creation.
bool allowsCreation(const fb::Error &error, const QString &databaseName);

// Why the open of databaseName failed, in Russian with the file named: the
// engine's own texts (English) for the failures a user meets at the open; any
// other failure keeps the engine's text.
QString reasonText(const fb::Error &error, const QString &databaseName);

// A "host:path" name (the path on a server), as opposed to a local file.
bool isServerName(const QString &databaseName);

}
