#pragma once
#include "platform/sys/ZipError.h"
#include <QByteArray>
#include <QString>

namespace sys {

// A zip archive, in memory, holding `content` as its only entry `entryName`
// (deflated, not encrypted). Throws ZipError (WriteFailed).
QByteArray zipSingleEntry(const QString &entryName, const QByteArray &content);

}
