#pragma once
#include <QString>

namespace fb {

// The private engine root that the client library runs from: a per-user folder with a
// firebird.conf of our own (SuperClassic, so several processes open one local file), a
// real copy of the system's intl folder and links to its plugins, messages and configs.
// FIREBIRD points at it and FIREBIRD_LOCK at its lock folder, so every process of the
// user shares one lock manager whatever its session's environment.
class EngineRoot
{
public:
    // Prepares the folder (idempotent, safe when several processes do it at once) and
    // sets the environment. Throws fb::Error when the folder cannot be made, or is a
    // link or another account's folder (nothing is written into it then).
    static QString prepare();

    // ~/.local/state/kviron-firebird in the home folder of the user's account (from the
    // account, not from $HOME), else /tmp/kviron-firebird-<uid>.
    static QString location();
    // The lock folder of this process's engine.
    static QString lockFolder();
    // For tests: another root, before the client library loads.
    static void setLocation(const QString &root);
    // The installed engine folder (with plugins/libEngine12.so), empty when none is found.
    static QString systemRoot();
    // The text of our firebird.conf.
    static QByteArray configText();
};

} // namespace fb
