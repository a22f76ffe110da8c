#pragma once
#include <QProcessEnvironment>
#include <QString>
#include <optional>

namespace sys {

// The KVIRON_* overrides, read once from the process environment on first use.
// An unset or empty variable is no override.
struct Environment
{
    std::optional<QString> programDir;    // KVIRON_PROGRAM_DIR
    std::optional<QString> computerName;  // KVIRON_COMPUTER_NAME
    std::optional<QString> diskId;        // KVIRON_DISK_ID
    std::optional<QString> lockDir;       // KVIRON_LOCK_DIR
    std::optional<QString> serverAddress; // KVIRON_SERVER_ADDRESS (host[:port])
    bool deviceEmulators = false;         // KVIRON_DEVICE_EMULATORS=1
    std::optional<int> syncStartDelayMs;  // KVIRON_SYNC_START_DELAY_MS

    static Environment fromVariables(const QProcessEnvironment &variables);

    // The overrides of this process, read at the first call.
    static const Environment &current();
};

}
