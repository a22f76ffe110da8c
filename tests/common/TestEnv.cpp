/*
 * Finds the source and build trees through environment variables, falling back to the current
 * folder. It also maps a test's source file to the matching folder of the build tree.
 */
#include "tests/common/TestEnv.h"
#include <QDir>
#include <QFileInfo>

namespace testenv {
QString sourceDir() { return qEnvironmentVariable("KVIRON_SOURCE_DIR", QDir::currentPath()); }
QString buildDir() { return qEnvironmentVariable("KVIRON_BUILD_DIR", QDir::currentPath()); }
QString fixture(const QString &name) { return sourceDir() + "/tests/fixtures/" + name; }

QString buildFolderOf(const QString &sourceFile)
{
    const QString path = QDir::fromNativeSeparators(sourceFile);
    const QString root = sourceDir() + QLatin1Char('/');
    QString relative;
    // Three forms are accepted: a path under this source root, a relative path starting with
    // "tests/", or another tree's path, which is cut at its last "/tests/". For example,
    // ".../clone/tests/data/db/x.cpp" becomes "tests/data/db/x.cpp", giving buildDir() +
    // "/tests/data/db".
    if (path.startsWith(root)) {
        relative = path.mid(root.size());
    } else if (path.startsWith(QLatin1String("tests/"))) {
        relative = path;
    } else {
        const qsizetype at = path.lastIndexOf(QLatin1String("/tests/"));
        if (at < 0)
            return {};
        relative = path.mid(at + 1);
    }
    const QString folder = QFileInfo(buildDir() + QLatin1Char('/') + relative).path();
    // The folder is returned only when it exists in the build tree.
    return QFileInfo(folder).isDir() ? folder : QString();
}
}
