/*
 * Returns the name override, else the host name, cut to its first 50 characters.
 */
#include "platform/sys/ComputerName.h"
#include <QSysInfo>

namespace sys {

QString computerName(const Environment &env)
{
    constexpr int maxLength = 50;
    const QString name = env.computerName.value_or(QSysInfo::machineHostName());
    return name.left(maxLength);
}

}
