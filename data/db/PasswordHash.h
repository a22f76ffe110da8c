#pragma once
#include <QString>

// Users' passwords are kept as libsodium password-hash strings.
namespace passwordhash {

// A new salted hash of the password (its UTF-8 bytes). Throws std::runtime_error when
// the library cannot make one (out of memory).
QString hash(const QString &password);
// True when `stored` is a hash string and the password matches it.
bool verify(const QString &stored, const QString &password);
// True when the value already has the form of a hash string (recognised by its prefix).
bool isHash(const QString &stored);

}
