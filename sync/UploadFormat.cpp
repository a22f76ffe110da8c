/*
 * Builds the pipe-separated text of the stock and sales uploads and encodes it for sending. The
 * field helpers append straight into a QString, and LineWriter chains them with "|" between
 * fields. The public one-field and one-line functions run the same appenders on a fresh string
 * through appended(), so a line built alone equals one built inside UploadText. UploadText gathers
 * every line in one buffer and records where each line's text ends, so bytes() can encode the
 * whole buffer at once or fall back to line by line. ZipStream packs the encoded bytes as one zip
 * entry.
 */
#include "sync/UploadFormat.h"
#include "platform/db/Decimal.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/ZipWriter.h"

#include <QDateTime>

#include <charconv>

namespace upload {
namespace {

// 10^digits times the exact value, truncated toward zero.
qint64 scaledInteger(const fb::Decimal &d, int digits)
{
    // The loops move the decimal point from the value's own scale to `digits`. An int 5 arrives as
    // Decimal(5, 0): with digits 2 the scale is -2 and the result is 500. A value of 12345 at
    // scale 4 with digits 2 has scale 2 and gives 123; the negative of it gives -123.
    qint64 value = d.value;
    int scale = d.scale - digits;
    for (; scale < 0; ++scale)
        value *= 10;
    for (; scale > 0; --scale)
        value /= 10; // C++ division truncates toward zero
    return value;
}

qint64 scaledValue(const QVariant &value, int digits)
{
    // A null value counts as zero, so a missing money or quantity field prints "0".
    if (value.isNull())
        return 0;
    if (value.metaType() == QMetaType::fromType<fb::Decimal>())
        return scaledInteger(value.value<fb::Decimal>(), digits);
    // Integer columns become exact decimals of scale 0 and are scaled like any other decimal.
    if (value.metaType() == QMetaType::fromType<int>() || value.metaType() == QMetaType::fromType<qlonglong>())
        return scaledInteger(fb::Decimal(value.toLongLong(), 0), digits);
    // Anything else goes through its exact decimal text, never through a double.
    const auto parsed = fb::Decimal::fromString(value.toString());
    // Text that does not parse as a decimal also gives 0.
    return parsed ? scaledInteger(*parsed, digits) : 0;
}

void appendNumber(QString &out, qint64 value)
{
    // 24 chars hold any qint64: at most 19 digits and a sign.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out += QLatin1StringView(digits, end - digits);
}

void writeDigits(char *at, int value, int width)
{
    // Writes right to left and pads with zeros: month 3 at width 2 becomes "03". Digits beyond
    // `width` are dropped.
    for (int i = width - 1; i >= 0; --i, value /= 10)
        at[i] = char('0' + value % 10);
}

void appendCleanText(QString &out, QStringView text)
{
    // Only the newly appended part is scanned, so fields already in `out` are left as they are.
    const qsizetype start = out.size();
    out += text;
    for (QChar *c = out.data() + start, *end = out.data() + out.size(); c != end; ++c)
        if (*c == QLatin1Char('|') || *c == QLatin1Char('\r') || *c == QLatin1Char('\n'))
            *c = QLatin1Char(' ');
}

void appendText(QString &out, const QVariant &value)
{
    if (value.isNull())
        return;
    // Integers are written by appendNumber. Any other type goes through its text form with the
    // separator and line breaks blanked.
    if (value.metaType() == QMetaType::fromType<int>() || value.metaType() == QMetaType::fromType<qlonglong>())
        appendNumber(out, value.toLongLong());
    else
        appendCleanText(out, value.toString());
}

void appendScaled(QString &out, const QVariant &value, int digits) { appendNumber(out, scaledValue(value, digits)); }

void appendDate(QString &out, const QVariant &value)
{
    QDate date;
    // A date-time keeps only its date part.
    if (value.metaType() == QMetaType::fromType<QDateTime>())
        date = value.toDateTime().date();
    else if (!value.isNull())
        date = value.toDate();
    // An invalid or missing date becomes the zero date 1899-12-30.
    if (!date.isValid())
        date = QDate(1899, 12, 30);
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day); // one calendar conversion, not three
    // The fast path below writes exactly four digits for the year. Smaller years, negative ones
    // included, use QDate's own formatting instead.
    if (year < 1000) {
        out += date.toString(QStringLiteral("yyyy-MM-dd"));
        return;
    }
    // The dashes sit at 4 and 7, and writeDigits fills the other eight chars. There is no
    // terminating zero, so the whole 10-char array is appended.
    char text[10] = {0, 0, 0, 0, '-', 0, 0, '-', 0, 0};
    writeDigits(text, year, 4);
    writeDigits(text + 5, month, 2);
    writeDigits(text + 8, day, 2);
    out += QLatin1StringView(text, sizeof text);
}

// Appends one line's fields, "|" between them.
class LineWriter
{
public:
    explicit LineWriter(QString &out) : out_(out) {}
    LineWriter &text(const QVariant &value)
    {
        separate();
        appendText(out_, value);
        return *this;
    }
    LineWriter &text(QStringView value)
    {
        separate();
        appendCleanText(out_, value);
        return *this;
    }
    LineWriter &scaled(const QVariant &value, int digits)
    {
        separate();
        appendScaled(out_, value, digits);
        return *this;
    }
    LineWriter &money(const QVariant &value) { return scaled(value, 2); }
    LineWriter &quantity(const QVariant &value) { return scaled(value, 3); }
    LineWriter &date(const QVariant &value)
    {
        separate();
        appendDate(out_, value);
        return *this;
    }

private:
    // No "|" before the first field, one before each later field.
    void separate()
    {
        if (!first_)
            out_ += QLatin1Char('|');
        first_ = false;
    }

    QString &out_;
    bool first_ = true;
};

// Gives the public single-field and single-line builders the same appenders that UploadText uses
// on its shared buffer.
template <typename Append>
QString appended(Append append)
{
    QString text;
    append(text);
    return text;
}

void appendStockLine(QString &out, const StockRow &row, const QString &pointCode)
{
    // The point code and a literal "0" come after ean13 and before the two dates, making twelve
    // fields.
    LineWriter(out)
        .text(row.tradeNameId)
        .text(row.fabrNameId)
        .money(row.priceDistr)
        .money(row.priceRozn)
        .quantity(row.qntBalance)
        .text(row.seriesTovar)
        .text(row.id)
        .text(row.ean13)
        .text(QStringView(pointCode))
        .text(QStringView(u"0"))
        .date(row.gdate)
        .date(row.dataDoc);
}

void appendSalesLine(QString &out, const SalesRow &row)
{
    LineWriter(out)
        .text(row.tradeNameId)
        .text(row.fabrNameId)
        .money(row.priceDistr)
        .money(row.priceWithDiscount)
        .quantity(row.qntSale)
        .text(row.numCheck)
        .text(row.distribName)
        .date(row.dataDoc);
    // Unlike the stock line, the sales line ends with a trailing "|".
    out += QLatin1Char('|');
}

}

QString textField(const QVariant &value)
{
    return appended([&](QString &text) { appendText(text, value); });
}

QString scaledField(const QVariant &value, int digits)
{
    return appended([&](QString &text) { appendScaled(text, value, digits); });
}

QString dateField(const QVariant &value)
{
    return appended([&](QString &text) { appendDate(text, value); });
}

QString StockUploadLine(const StockRow &row, const QString &pointCode)
{
    return appended([&](QString &text) { appendStockLine(text, row, pointCode); });
}

QString SalesUploadLine(const SalesRow &row)
{
    return appended([&](QString &text) { appendSalesLine(text, row); });
}

// Same result as adding each line to an UploadText.
QByteArray uploadText(const QStringList &lines)
{
    UploadText text;
    for (const QString &line : lines)
        text.addLine(line);
    return text.bytes();
}

// Reserves 64K chars up front so that a large upload grows the buffer fewer times.
UploadText::UploadText() { text_.reserve(1 << 16); }

void UploadText::addLine(QStringView line)
{
    text_ += line;
    endLine();
}

void UploadText::addStock(const StockRow &row, const QString &pointCode)
{
    appendStockLine(text_, row, pointCode);
    endLine();
}

void UploadText::addSales(const SalesRow &row)
{
    appendSalesLine(text_, row);
    endLine();
}

void UploadText::endLine()
{
    // The offset is taken before CR LF is added, so bytes() can cut each line's text out without
    // its ending.
    lineEnds_.append(text_.size());
    text_ += QLatin1StringView("\r\n");
}

QByteArray UploadText::bytes() const
{
    // Used only when every character of the whole text exists in Windows-1251.
    if (auto whole = sys::toWindows1251IfComplete(text_))
        return *std::move(whole);
    // Line by line, so that a character the code page lacks is replaced as in a single line.
    QByteArray bytes;
    qsizetype start = 0;
    for (const qsizetype end : lineEnds_) {
        bytes += sys::toWindows1251(text_.mid(start, end - start)) + "\r\n";
        // Adding 2 skips the CR LF that follows each recorded end.
        start = end + 2;
    }
    return bytes;
}

// Forwards to the single-entry zip writer, with the entry name first.
QByteArray ZipStream(const QByteArray &text, const QString &entryName) { return sys::zipSingleEntry(entryName, text); }

}
