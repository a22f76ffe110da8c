#pragma once
#include <QString>
#include <QStringList>

// A run of one of the source checks of scripts/ on a tree.
struct ScriptCheck
{
    int exitCode = -1;
    QString output; // standard output and error
    // The lines of the output that start with `prefix`.
    QStringList linesStartingWith(const QString &prefix) const;
};

// Runs scripts/<script> (bash) of the source tree on `tree`.
ScriptCheck runScriptCheck(const QString &script, const QString &tree);

// Writes a file of a scratch tree, with its folders; false when it cannot.
bool writeTreeFile(const QString &path, const QByteArray &content);
