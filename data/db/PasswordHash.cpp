/*
 * Wraps libsodium's crypto_pwhash string functions, initialising the library once on first use
 * before any hashing, verifying or cost check.
 */
#include "data/db/PasswordHash.h"

#include <sodium.h>

#include <algorithm>
#include <stdexcept>

namespace passwordhash {
namespace {

void ensureSodium()
{
    // sodium_init returns 0, or 1 when already initialised, and -1 on failure. A failed start is
    // remembered, so every later call throws.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium cannot be initialised");
}

}

QString hash(const QString &password)
{
    ensureSodium();
    const QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()), kOpsLimit, kMemLimit) != 0)
        throw std::runtime_error("password hash failed");
    return QString::fromLatin1(out);
}

bool verify(const QString &stored, const QString &password)
{
    // Values without a known prefix, such as a plain-text password, fail here before the library
    // sees them.
    if (!isHash(stored))
        return false;
    ensureSodium();
    const QByteArray hashText = stored.toLatin1();
    const QByteArray bytes = password.toUtf8();
    return crypto_pwhash_str_verify(hashText.constData(), bytes.constData(), static_cast<unsigned long long>(bytes.size())) == 0;
}

bool needsRehash(const QString &stored)
{
    ensureSodium();
    // The library also answers nonzero for a string it cannot read as a hash, so such a value
    // counts as needing a rehash.
    return crypto_pwhash_str_needs_rehash(stored.toLatin1().constData(), kOpsLimit, kMemLimit) != 0;
}

bool isHash(const QString &stored)
{
    return std::any_of(kHashPrefixes.begin(), kHashPrefixes.end(), [&stored](const char *prefix) { return stored.startsWith(QLatin1String(prefix)); });
}

}
