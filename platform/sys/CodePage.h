#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

namespace sys {

// Characters a code page lacks are written as "?".

// Windows-1251: the text of the database, files and the wire.
QByteArray toWindows1251(const QString &text);
QString fromWindows1251(QByteArrayView bytes);
// The bytes only when the code page has every character of the text.
std::optional<QByteArray> toWindows1251IfComplete(QStringView text);
// The bytes written at `out`, which has room for text.size() of them, as the system's
// converter writes them: `lacking` for each character the page lacks (a surrogate pair
// is one), nothing for those that show nothing (joiners, marks of direction, the byte
// order mark); the end of what was written.
char *toWindows1251(char *out, QStringView text, char lacking);

// CP866 (DOS Cyrillic): the text of serial receipt printers.
QByteArray toCp866(const QString &text);
QString fromCp866(const QByteArray &bytes);

}
