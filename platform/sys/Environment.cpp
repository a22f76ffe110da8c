/*
 * Turns the process environment into the Environment overrides. Each text variable counts only
 * when non-empty, KVIRON_DEVICE_EMULATORS only when it is exactly "1", and the start delay only as
 * a non-negative integer. current() builds this once, at its first call, and keeps it for the life
 * of the process.
 */
#include "platform/sys/Environment.h"

namespace sys {

namespace {
std::optional<QString> nonEmpty(const QProcessEnvironment &variables, const char *name)
{
    const QString value = variables.value(QString::fromLatin1(name));
    if (value.isEmpty())
        return std::nullopt;
    return value;
}
}

Environment Environment::fromVariables(const QProcessEnvironment &variables)
{
    Environment env;
    env.programDir = nonEmpty(variables, "KVIRON_PROGRAM_DIR");
    env.computerName = nonEmpty(variables, "KVIRON_COMPUTER_NAME");
    env.diskId = nonEmpty(variables, "KVIRON_DISK_ID");
    env.lockDir = nonEmpty(variables, "KVIRON_LOCK_DIR");
    env.serverAddress = nonEmpty(variables, "KVIRON_SERVER_ADDRESS");
    env.deviceEmulators = variables.value(QStringLiteral("KVIRON_DEVICE_EMULATORS")) == QLatin1String("1");
    if (auto delay = nonEmpty(variables, "KVIRON_SYNC_START_DELAY_MS")) {
        bool ok = false;
        const int ms = delay->toInt(&ok);
        // A delay such as "-5" or "soon" leaves syncStartDelayMs unset.
        if (ok && ms >= 0)
            env.syncStartDelayMs = ms;
    }
    return env;
}

const Environment &Environment::current()
{
    static const Environment env = fromVariables(QProcessEnvironment::systemEnvironment());
    return env;
}

}
