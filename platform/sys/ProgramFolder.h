#pragma once
#include "platform/sys/Environment.h"
#include <QString>

namespace sys {

// The folder of the running executable (no trailing slash), or KVIRON_PROGRAM_DIR.
QString programFolder(const Environment &env = Environment::current());

// programFolder() + "/" + fileName
QString programFile(const QString &fileName, const Environment &env = Environment::current());

}
