#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Runs the checks of scripts/ (and the tools they stand on) on scratch trees.
namespace scriptrun {

struct Run
{
    int exitCode = -1; // -1: did not finish in time
    QString output;    // stdout and stderr, merged

    // The output lines that start with `prefix`.
    QStringList lines(const QString &prefix) const;
};

// `program` with `arguments` in `folder` (the current one when empty).
Run run(const QString &program, const QStringList &arguments, const QString &folder = {},
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

// scripts/<name> of the source tree, run by bash with `arguments` (a tree, options).
Run script(const QString &name, const QStringList &arguments, const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

// Writes `content` to `path`, making its folders.
bool writeFile(const QString &path, const QByteArray &content);

}
