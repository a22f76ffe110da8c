#pragma once
#include "platform/sys/Environment.h"
#include <QString>

namespace sys {

// The workstation's name: the host name cut to 50 characters, or KVIRON_COMPUTER_NAME.
QString computerName(const Environment &env = Environment::current());

}
