#pragma once
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>

namespace sys {

// Characters a code page lacks are written as "?".

// Windows-1251: the text of the database, files and the wire.
QByteArray toWindows1251(const QString &text);
QString fromWindows1251(const QByteArray &bytes);
// The bytes only when the code page has every character of the text.
std::optional<QByteArray> toWindows1251IfComplete(QStringView text);

// CP866 (DOS Cyrillic): the text of serial receipt printers.
QByteArray toCp866(const QString &text);
QString fromCp866(const QByteArray &bytes);

}
