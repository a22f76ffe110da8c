#pragma once
// Texts and values the vendor register drivers send to their devices.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kkm {

// The text without spaces and control characters at either end.
QString deviceTrim(const QString &text);

// One text as device lines of `width` characters, padded by Align (0 left,
// 1 right, 2 centre: one space each side per step, so it may end one longer).
// trimChunks also trims each chunk before padding.
QStringList deviceLines(const QString &text, int width, qint16 align, bool trimChunks);

// The port number from the port text's fourth character on ("COM12" gives 12), 0 when none.
int portNumber(const QString &port);

// The speed code of the Shtrih servers, -1 for a speed they do not support.
int shtrihBaudRateCode(int baudRate);

// "%.3f x %.2f = %.2f" of quantity, price and their product, to the kopeck.
QString amountLine(double quantity, double price);

// "Чек продажи " + number + " от " + dd.mm.yy HH:mm
QString saleTitleLine(const QString &checkNumber, const QDateTime &moment);

}
