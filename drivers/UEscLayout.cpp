/*
 * Cuts text into fixed-width chunks for the ESC printer: trimmed drops every character up to code
 * 32 at both ends, lineChunks takes width characters at a time and trims again, and padded fills
 * each chunk by alignment.
 */
#include "drivers/UEscLayout.h"

namespace esc {

namespace {

bool isBlank(QChar c) { return c.unicode() <= 32; }

QString padded(QString chunk, int width, qint16 align)
{
    const QChar blank = QLatin1Char(' ');
    switch (align) {
    case 0: return chunk.leftJustified(width, blank);
    case 1: return chunk.rightJustified(width, blank);
    case 2: {
        // one blank at each end per step until the width is reached
        const qsizetype steps = qMax<qsizetype>(0, (width - chunk.size() + 1) / 2);
        return QString(steps, blank) + chunk + QString(steps, blank);
    }
    default: return chunk;
    }
}

QStringView trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

}

QString trimBlanks(const QString &text) { return trimmed(text).toString(); }

QStringList lineChunks(const QString &text, int width, qint16 align)
{
    // A width of at least 1 keeps the loop advancing.
    width = qMax(width, 1);
    QStringList chunks;
    for (QStringView rest = trimmed(text); !rest.isEmpty();) {
        chunks.append(padded(trimmed(rest.left(width)).toString(), width, align));
        // "Hello world" at width 5 gives "Hello", then " world" trimmed to "world"; blank-only
        // text gives no chunks.
        rest = trimmed(rest.mid(qMin<qsizetype>(width, rest.size())));
    }
    return chunks;
}

}
