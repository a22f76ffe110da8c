#pragma once
#include <QString>

namespace testenv {
// Source tree root (tests read fixtures from it).
QString sourceDir();
// Build tree root (cached artefacts such as template databases).
QString buildDir();
// tests/fixtures/<name>
QString fixture(const QString &name);
// The build folder that mirrors the folder of a test's source file (its __FILE__,
// which may be relative or name another clone's tree); empty when there is none.
QString buildFolderOf(const QString &sourceFile);
}
