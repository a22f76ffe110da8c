/*
 * Tests the line format of the uploads. scaledField turns a decimal, integer, string or null into
 * an integer count of 1/10^digits units. textField and dateField make single fields.
 * StockUploadLine and SalesUploadLine join those fields with '|'. uploadText and the UploadText
 * builder add CRLF after each line and encode it with sys::toWindows1251.
 */
#include "sync/UploadFormat.h"
#include "platform/db/Decimal.h"
#include "platform/sys/CodePage.h"

#include <QDateTime>
#include <gtest/gtest.h>

using upload::dateField;
using upload::moneyField;
using upload::quantityField;
using upload::textField;

namespace {

// dec(435, 2) stands for 4.35. It is wrapped in a QVariant the way a database column value would
// be.
QVariant dec(qint64 value, int scale) { return QVariant::fromValue(fb::Decimal(value, scale)); }

TEST(UploadFields, ScaledValuesAreExactAndTruncated)
{
    // digits is how many decimal places are kept. expected is the integer text that results.
    struct Case
    {
        QVariant value;
        int digits;
        const char *expected;
    };
    // Worked cases: 0.3335 kept to three places gives 333, not 334, so extra digits are cut off.
    // -0.3335 gives -333, cut toward zero. 5 with two places gives 500, 1.999999 gives 199, and a
    // null gives 0.
    const Case cases[] = {
        {dec(29, 2), 2, "29"}, {dec(435, 2), 2, "435"},     {dec(3335, 4), 3, "333"}, {dec(-3335, 4), 3, "-333"}, {dec(-10000, 4), 3, "-1000"},
        {dec(5, 0), 2, "500"}, {dec(1999999, 6), 2, "199"}, {QVariant(), 2, "0"},     {QVariant(7), 3, "7000"},   {QVariant(QStringLiteral("4.35")), 2, "435"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(upload::scaledField(c.value, c.digits), QLatin1String(c.expected)) << c.expected;
    // Money keeps two places and quantity keeps three, as these results show.
    EXPECT_EQ(moneyField(dec(29, 2)), QStringLiteral("29"));
    EXPECT_EQ(quantityField(dec(3335, 4)), QStringLiteral("333"));
}

TEST(UploadFields, TextCannotShiftFieldsAndDatesHaveTheZeroDate)
{
    // The pipe, CR and LF each become one space, so a text field can never add a field or a line.
    EXPECT_EQ(textField(QStringLiteral("A|B\r\nC")), QStringLiteral("A B  C"));
    EXPECT_EQ(textField(QVariant()), QString());
    EXPECT_EQ(textField(QVariant(42)), QStringLiteral("42"));
    // A null date becomes 1899-12-30. A date-time keeps only its date.
    EXPECT_EQ(dateField(QVariant()), QStringLiteral("1899-12-30"));
    EXPECT_EQ(dateField(QDate(2027, 5, 31)), QStringLiteral("2027-05-31"));
    EXPECT_EQ(dateField(QDateTime(QDate(2026, 1, 2), QTime(23, 59))), QStringLiteral("2026-01-02"));
}

TEST(UploadLines, StockHasNoTrailingSeparatorSalesEndWithOne)
{
    upload::StockRow stock{101,       201, dec(29, 2), dec(435, 2), dec(25000, 4), QStringLiteral("S"), 30, QStringLiteral("4601234567890"), QDate(2027, 5, 31),
                           QVariant()};
    // The point name goes through textField ("P|1" becomes "P 1") and sits ninth, followed by a
    // fixed 0. A null last date gives the zero date.
    EXPECT_EQ(upload::StockUploadLine(stock, QStringLiteral("P|1")), QStringLiteral("101|201|29|435|2500|S|30|4601234567890|P 1|0|2027-05-31|1899-12-30"));
    upload::SalesRow sales{101, 201, dec(29, 2), dec(435, 2), dec(3335, 4), 5, QStringLiteral("Аптекоснаб"), QDate(2026, 3, 1)};
    // A sales line ends with a separator after its date; a stock line does not.
    EXPECT_EQ(upload::SalesUploadLine(sales), QStringLiteral("101|201|29|435|333|5|Аптекоснаб|2026-03-01|"));
    // A default SalesRow gives empty ids and text, 0 for each scaled field and the zero date.
    EXPECT_EQ(upload::SalesUploadLine(upload::SalesRow{}), QStringLiteral("||0|0|0|||1899-12-30|"));
    // Every line gets CRLF after it. An empty list gives no bytes at all.
    EXPECT_EQ(upload::uploadText({QStringLiteral("а"), QStringLiteral("b")}), QByteArray("\xE0\r\nb\r\n"));
    EXPECT_EQ(upload::uploadText({}), QByteArray());
}

// One buffer and one encode give the bytes of encoding line by line, also where the
// code page lacks a character (a lone surrogate at a line's end included).
TEST(UploadText, OneEncodeGivesTheBytesOfLineByLine)
{
    // These cases hold characters the code page lacks, a lone high surrogate at a line's end, and
    // one empty line, which gives CRLF alone.
    const QStringList cases[] = {
        {QStringLiteral("Анальгин|12"), QStringLiteral("b")},
        {QStringLiteral("Цена 5€ ✓"), QStringLiteral("😀 ок"), QStringLiteral("x") + QChar(0xD83D)},
        {QString()},
    };
    for (const QStringList &lines : cases) {
        QByteArray expected;
        // Expected bytes come from encoding each line on its own and appending CRLF.
        for (const QString &line : lines)
            expected += sys::toWindows1251(line) + "\r\n";
        EXPECT_EQ(upload::uploadText(lines), expected) << lines.join(QLatin1Char('/')).toStdString();
    }
    // The series holds a character the code page lacks, and the last date falls in year 812.
    upload::StockRow stock{101,
                           201,
                           dec(29, 2),
                           dec(435, 2),
                           dec(25000, 4),
                           QStringLiteral("Сер✓"),
                           30,
                           QStringLiteral("4601234567890"),
                           QDate(2027, 5, 31),
                           QDateTime(QDate(812, 1, 2), QTime())};
    upload::SalesRow sales{101, 201, dec(29, 2), dec(435, 2), dec(3335, 4), 5, QStringLiteral("Аптекоснаб"), QDate(2026, 3, 1)};
    upload::UploadText text;
    text.addStock(stock, QStringLiteral("P|1"));
    text.addSales(sales);
    // Adding rows to the builder gives the same bytes as uploadText over the formatted lines.
    EXPECT_EQ(text.bytes(), upload::uploadText({upload::StockUploadLine(stock, QStringLiteral("P|1")), upload::SalesUploadLine(sales)}));
    // The year is zero-padded to four digits.
    EXPECT_TRUE(upload::StockUploadLine(stock, QStringLiteral("1")).endsWith(QStringLiteral("|2027-05-31|0812-01-02")));
}

}
