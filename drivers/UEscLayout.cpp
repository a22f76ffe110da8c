#include "drivers/UEscLayout.h"

namespace esc {

namespace {

bool isBlank(QChar c) { return c.unicode() <= 32; }

QString padded(QString chunk, int width, qint16 align)
{
    const QChar blank = QLatin1Char(' ');
    switch (align) {
    case 0:
        return chunk.leftJustified(width, blank);
    case 1:
        return chunk.rightJustified(width, blank);
    case 2:
        while (chunk.size() < width)
            chunk = blank + chunk + blank;
        return chunk;
    default:
        return chunk;
    }
}

}

QString TrimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

QStringList LineChunks(const QString &text, int width, qint16 align)
{
    width = qMax(width, 1);
    QStringList chunks;
    for (QString rest = TrimBlanks(text); !rest.isEmpty(); rest = TrimBlanks(rest.mid(width)))
        chunks.append(padded(TrimBlanks(rest.left(width)), width, align));
    return chunks;
}

}
