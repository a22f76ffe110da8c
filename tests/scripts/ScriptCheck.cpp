/*
 * Runs a script from scripts/ of the source tree with bash on a tree and keeps its exit code and
 * merged output as a ScriptCheck, whose linesStartingWith filters that output. It also writes
 * scratch-tree files together with their folders.
 */
#include "tests/scripts/ScriptCheck.h"
#include "tests/common/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

QStringList ScriptCheck::linesStartingWith(const QString &prefix) const
{
    QStringList lines;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        if (line.startsWith(prefix))
            lines << line;
    }
    return lines;
}

ScriptCheck runScriptCheck(const QString &script, const QString &tree)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("bash"), {QDir(testenv::sourceDir()).filePath(QStringLiteral("scripts/") + script), tree});
    ScriptCheck run;
    // If the script has not finished within 60 seconds, the result keeps exitCode -1 and an empty
    // output.
    if (!process.waitForFinished(60000))
        return run;
    run.exitCode = process.exitCode();
    run.output = QString::fromUtf8(process.readAll());
    return run;
}

bool writeTreeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}
