#pragma once
// Text files of the drivers: Windows-1251 lines with CR LF, written atomically.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kkm {

// Every line in Windows-1251 followed by CR LF.
QByteArray windows1251Lines(const QStringList &lines);

// Replaces (or creates) the file at once: a temporary file, flushed, renamed.
bool replaceFileAtomically(const QString &path, const QByteArray &bytes, QString *error);

// Writes a new file in `folder`, never over an existing one: baseName + suffix,
// else baseName + "_1" + suffix, "_2"..., each taken atomically. Answers the
// path written, or empty with `error` set.
QString writeNewFileAtomically(const QString &folder, const QString &baseName, const QString &suffix, const QByteArray &bytes, QString *error);

}
