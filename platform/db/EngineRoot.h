#pragma once
#include <QString>

namespace fb {

// The private engine root that the client library runs from: a per-user folder with a
// firebird.conf of our own (SuperClassic, so several processes open one local file), a
// real copy of the system's intl folder and links to its plugins, messages and configs.
// FIREBIRD points at it and FIREBIRD_LOCK at its lock folder (unless already set), so
// every process of the user shares one lock manager.
class EngineRoot
{
public:
    // Prepares the folder (idempotent, safe when several processes do it at once) and
    // sets the environment. Throws fb::Error when the folder cannot be made.
    static QString prepare();

    // $XDG_RUNTIME_DIR/kviron-firebird, else <temp>/kviron-firebird-<uid>.
    static QString location();
    // The installed engine folder (with plugins/libEngine12.so), empty when none is found.
    static QString systemRoot();
    // The text of our firebird.conf.
    static QByteArray configText();
};

} // namespace fb
