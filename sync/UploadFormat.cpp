#include "sync/UploadFormat.h"
#include "platform/db/Decimal.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/ZipWriter.h"

#include <QDateTime>

namespace upload {
namespace {

// 10^digits times the exact value, truncated toward zero.
qint64 scaledInteger(const fb::Decimal &d, int digits)
{
    qint64 value = d.value;
    int scale = d.scale - digits;
    for (; scale < 0; ++scale)
        value *= 10;
    for (; scale > 0; --scale)
        value /= 10;   // C++ division truncates toward zero
    return value;
}

}

QString textField(const QVariant &value)
{
    if (value.isNull())
        return {};
    QString text = value.toString();
    for (QChar &c : text)
        if (c == QLatin1Char('|') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return text;
}

QString scaledField(const QVariant &value, int digits)
{
    if (value.isNull())
        return QStringLiteral("0");
    if (value.metaType() == QMetaType::fromType<fb::Decimal>())
        return QString::number(scaledInteger(value.value<fb::Decimal>(), digits));
    if (value.metaType() == QMetaType::fromType<int>() || value.metaType() == QMetaType::fromType<qlonglong>())
        return QString::number(scaledInteger(fb::Decimal(value.toLongLong(), 0), digits));
    // Anything else goes through its exact decimal text, never through a double.
    const auto parsed = fb::Decimal::fromString(value.toString());
    return QString::number(parsed ? scaledInteger(*parsed, digits) : 0);
}

QString dateField(const QVariant &value)
{
    QDate date;
    if (value.metaType() == QMetaType::fromType<QDateTime>())
        date = value.toDateTime().date();
    else if (!value.isNull())
        date = value.toDate();
    if (!date.isValid())
        date = QDate(1899, 12, 30);
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString StockUploadLine(const StockRow &row, const QString &pointCode)
{
    const QStringList fields{textField(row.tradeNameId), textField(row.fabrNameId), moneyField(row.priceDistr),
                             moneyField(row.priceRozn),   quantityField(row.qntBalance), textField(row.seriesTovar),
                             textField(row.id),           textField(row.ean13),     textField(pointCode),
                             QStringLiteral("0"),         dateField(row.gdate),     dateField(row.dataDoc)};
    return fields.join(QLatin1Char('|'));
}

QString SalesUploadLine(const SalesRow &row)
{
    const QStringList fields{textField(row.tradeNameId), textField(row.fabrNameId), moneyField(row.priceDistr),
                             moneyField(row.priceWithDiscount), quantityField(row.qntSale), textField(row.numCheck),
                             textField(row.distribName), dateField(row.dataDoc)};
    QString line;
    for (const QString &field : fields)
        line += field + QLatin1Char('|');
    return line;
}

QByteArray uploadText(const QStringList &lines)
{
    QByteArray text;
    for (const QString &line : lines)
        text += sys::toWindows1251(line) + "\r\n";
    return text;
}

QByteArray ZipStream(const QByteArray &text, const QString &entryName)
{
    return sys::zipSingleEntry(entryName, text);
}

}
