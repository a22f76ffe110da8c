#pragma once
#include "workplace/update/SelfUpdate.h"

// Puts an update key in place for one test and the build's own back after it.
struct ScopedUpdateKey
{
    explicit ScopedUpdateKey(QByteArray key) : previous(selfupdate::publicKey()) { selfupdate::setPublicKey(std::move(key)); }
    ~ScopedUpdateKey() { selfupdate::setPublicKey(previous); }
    ScopedUpdateKey(const ScopedUpdateKey &) = delete;
    ScopedUpdateKey &operator=(const ScopedUpdateKey &) = delete;

    // Any 32 bytes: enough for the update to be offered.
    static QByteArray someKey() { return QByteArray(32, '\x11'); }

    QByteArray previous;
};
