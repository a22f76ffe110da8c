/*
 * Formats text and values for the vendor register devices. It trims text, splits it into padded
 * lines of fixed width, and turns port and speed settings into the numbers the servers take. The
 * amount and title lines are shared with the text receipts.
 */
#include "drivers/UVendorLines.h"
#include "drivers/UKKMFormat.h"
#include "platform/sys/Money.h"

QString kkm::deviceTrim(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Every code up to the space counts as blank, so tabs, line feeds and other control characters
    // are trimmed along with spaces.
    while (begin < end && text.at(begin).unicode() <= ' ')
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= ' ')
        --end;
    return text.mid(begin, end - begin);
}

static QString padded(QString chunk, int width, qint16 align)
{
    while (chunk.size() < width) {
        if (align == 1)
            chunk.prepend(QLatin1Char(' '));
        else if (align == 2)
            chunk = QLatin1Char(' ') + chunk + QLatin1Char(' ');
        else
            chunk.append(QLatin1Char(' '));
    }
    return chunk;
}

QStringList kkm::deviceLines(const QString &text, int width, qint16 align, bool trimChunks)
{
    QStringList lines;
    QString rest = kkm::deviceTrim(text);
    // A text that is blank after trimming gives an empty list, not one blank line.
    while (!rest.isEmpty()) {
        QString chunk = rest.left(width);
        if (trimChunks)
            chunk = kkm::deviceTrim(chunk);
        // The rest is trimmed after each cut, so no line starts with leftover spaces: "abc  def"
        // at width 4 gives "abc " and then "def ".
        rest = kkm::deviceTrim(rest.mid(width));
        lines << padded(chunk, width, align);
    }
    return lines;
}

int kkm::portNumber(const QString &port)
{
    bool ok = false;
    // The first three characters are skipped whatever they are: "COM12" gives 12, while "COM" or
    // "USB" gives 0 because toInt fails.
    const int number = port.mid(3).toInt(&ok);
    return ok ? number : 0;
}

int kkm::shtrihBaudRateCode(int baudRate)
{
    switch (baudRate) {
    case 2400: return 0;
    case 4800: return 1;
    case 9600: return 2;
    case 19200: return 3;
    case 38400: return 4;
    case 57600: return 5;
    case 115200: return 6;
    }
    return -1;
}

QString kkm::amountLine(double quantity, double price)
{
    return QStringLiteral("%1 x %2 = %3").arg(kkm::fixedNumber(quantity, 3), kkm::fixedNumber(price, 2), kkm::kopecksText(money::lineAmount(price, quantity)));
}

QString kkm::saleTitleLine(const QString &checkNumber, const QDateTime &moment)
{
    return QStringLiteral("Чек продажи ") + checkNumber + QStringLiteral(" от ") + moment.toString(QStringLiteral("dd.MM.yy HH:mm"));
}
