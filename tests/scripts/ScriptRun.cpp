/*
 * Starts programs for the script tests with stdout and stderr merged, a chosen environment and an
 * optional working folder, and returns their exit code and output as a Run. script() builds the
 * bash call for a file under scripts/ of the source tree, and writeFile prepares the files of
 * scratch trees.
 */
#include "tests/scripts/ScriptRun.h"

#include "tests/common/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace scriptrun {

QStringList Run::lines(const QString &prefix) const
{
    QStringList found;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        if (line.startsWith(prefix))
            found << line;
    }
    return found;
}

Run run(const QString &program, const QStringList &arguments, const QString &folder, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(environment);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    Run result;
    // After two minutes the process is killed and reaped, and the Run keeps exitCode -1 and an
    // empty output.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    // A crash also gives -1, like a timeout, so a caller that expects 0, 1 or 2 fails in both
    // cases.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromUtf8(process.readAll());
    return result;
}

Run script(const QString &name, const QStringList &arguments, const QProcessEnvironment &environment)
{
    const QString path = QDir(testenv::sourceDir()).filePath(QStringLiteral("scripts/") + name);
    return run(QStringLiteral("bash"), QStringList{path} + arguments, {}, environment);
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

}
