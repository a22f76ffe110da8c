#include "TestEnv.h"
#include <QDir>

namespace testenv {
QString sourceDir() { return qEnvironmentVariable("KVIRON_SOURCE_DIR", QDir::currentPath()); }
QString buildDir() { return qEnvironmentVariable("KVIRON_BUILD_DIR", QDir::currentPath()); }
QString fixture(const QString &name) { return sourceDir() + "/tests/fixtures/" + name; }
}
