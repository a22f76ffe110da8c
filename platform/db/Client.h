#pragma once
#include "platform/db/Error.h"
#include <QString>
#include <firebird/Interface.h>

namespace fb {

class TextCodec;

// The loaded client library: the master interface and what hangs off it.
// One per library name for the life of the process (the library is never unloaded).
class Client
{
public:
    // The client from the named library ("gds32.dll" or any name ending in ".dll" means
    // libfbclient.so.2). The private engine root is prepared before the first load.
    // Throws fb::Error when the library or its entry point is missing.
    static Client &load(const QString &libraryName = QStringLiteral("libfbclient.so.2"));
    // The file name dlopen gets for a setting's value.
    static QString libraryFileName(const QString &libraryName);

    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;

    Firebird::IMaster *master() const { return master_; }
    Firebird::IProvider *provider() const { return provider_; }
    Firebird::IUtil *util() const { return util_; }
    const QString &libraryPath() const { return libraryPath_; }

    // fb::Error from a status holding errors; the text is decoded with `codec` (the
    // attachment's character set, which the engine uses for it), else as UTF-8.
    Error errorFrom(Firebird::IStatus *status, TextCodec *codec = nullptr) const;

private:
    Client(void *library, const QString &path);

    using SqlCodeFn = int (*)(const intptr_t *);
    using SqlStateFn = void (*)(char *, const intptr_t *);

    void *library_;
    QString libraryPath_;
    Firebird::IMaster *master_ = nullptr;
    Firebird::IProvider *provider_ = nullptr;
    Firebird::IUtil *util_ = nullptr;
    SqlCodeFn sqlCode_ = nullptr;
    SqlStateFn sqlState_ = nullptr;
};

} // namespace fb
