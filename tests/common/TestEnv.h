#pragma once
#include <QString>

namespace testenv {
// Source tree root (tests read fixtures from it).
QString sourceDir();
// Build tree root (cached artefacts such as template databases).
QString buildDir();
// tests/fixtures/<name>
QString fixture(const QString &name);
}
