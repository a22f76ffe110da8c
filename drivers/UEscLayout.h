#pragma once
// How the ESC printer lays a text out: cut into chunks of a fixed width, each
// chunk padded by the alignment.

#include <QString>
#include <QStringList>

namespace esc {

// Text without blanks and control characters at either end.
QString trimBlanks(const QString &text);

// The chunks of a text for one line width W (at least 1): the trimmed text cut
// every W characters (also inside a word), each chunk trimmed and padded to at
// least W characters: Align 0 blanks after, 1 before, 2 one blank at each end
// per step (so it may end one longer), any other value no padding.
QStringList lineChunks(const QString &text, int width, qint16 align);

}
