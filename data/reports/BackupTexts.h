#pragma once
// What the user reads of a backup: the engine's progress lines and its
// failures, in Russian.

#include <QString>

namespace backup {

// The status text for one line of the engine's verbose output ("gbak:writing
// data for table T", "gbak:   20000 records written", ...).
QString progressText(const QString &engineLine);

// The refusal of a backup into `backupFile` that the engine ended with
// `engineMessage`: what was not done, the file, and why.
QString failureText(const QString &backupFile, const QString &engineMessage);

inline const QString BackupFailedText = QStringLiteral("Резервная копия не создана");

}
