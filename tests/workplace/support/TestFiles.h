#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

namespace testfiles {
// The whole file, or nothing when it cannot be read.
std::optional<QByteArray> contentOf(const QString &path);
// Writes the file whole (fails the test when it cannot).
void put(const QString &path, const QByteArray &content);
// The permission bits of the file (e.g. 0755), -1 when it cannot be read.
int modeOf(const QString &path);
}
