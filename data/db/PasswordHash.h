#pragma once
#include <QString>

#include <array>
#include <cstddef>

// Users' passwords are kept as libsodium password-hash strings.
namespace passwordhash {

// Costs of a new hash: argon2id with 16 MiB and two passes, an interactive login's cost
// (about 40 ms a check on an idle core), so twenty users checked two at a time stay
// well under a second.
inline constexpr unsigned long long kOpsLimit = 2;
inline constexpr size_t kMemLimit = size_t(16) << 20;

// A new salted hash of the password (its UTF-8 bytes) at the costs above. Throws std::runtime_error when
// the library cannot make one (out of memory).
QString hash(const QString &password);
// True when `stored` is a hash string and the password matches it.
bool verify(const QString &stored, const QString &password);
// True when `stored` was made with other costs or another algorithm than hash() uses.
bool needsRehash(const QString &stored);
// The prefixes of the hash strings that verify() knows.
inline constexpr std::array<const char *, 3> kHashPrefixes = {"$argon2id$", "$argon2i$", "$7$"};
// True when the value already has the form of a hash string (recognised by its prefix).
bool isHash(const QString &stored);

}
