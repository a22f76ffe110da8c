/*
 * Checks the text helpers: percent-encoding of bytes and of text converted to Windows-1251, and
 * encoding of query values. It also checks picking a field by a 1-based index from a delimited
 * string, reading a decimal number written with either separator, and recognising barcodes of 8 or
 * 13 digits.
 */
#include "data/text/TextUtils.h"
#include <QLocale>
#include <gtest/gtest.h>

#include <cstring>

TEST(PercentEncode, BytesAsTwoHexDigits)
{
    // Every byte is encoded, letters and blanks included, as % followed by two upper-case hex
    // digits.
    const struct
    {
        QByteArray in;
        QString out;
    } cases[] = {
        {QByteArray("\xC0\xE1"), "%C0%E1"},           {QByteArray("a b"), "%61%20%62"}, {QByteArray("\n"), "%0A"},
        {QByteArray("\x01\x0F\x10", 3), "%01%0F%10"}, {QByteArray("\xD0"), "%D0"},      {QByteArray(), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PercentEncode(c.in), c.out) << c.in.toHex().constData();
}

TEST(PercentEncode, TextGoesOutAsWindows1251)
{
    EXPECT_EQ(PercentEncode(QStringLiteral("Аб")), "%C0%E1");
    EXPECT_EQ(PercentEncode(QString()), "");
}

TEST(EncodeQueryValue, KeepsLettersAndDigits)
{
    EXPECT_EQ(text::encodeQueryValue("Apt42"), "Apt42");
    // Unlike PercentEncode, ASCII letters and digits pass through, and every other character is
    // percent-encoded.
    EXPECT_EQ(text::encodeQueryValue(QStringLiteral("12 &x=Я")), "12%20%26x%3D%DF");
}

TEST(GetDelimitedField, Fields)
{
    // Fields count from 1, and 0 or below reads as 1. A field past the last one, or between two
    // delimiters, is empty. Text without the delimiter is field 1. A delimiter of several
    // characters must match whole, so field 2 of x<y<>z is z.
    const struct
    {
        int n;
        QString s;
        QString delim;
        QString out;
    } cases[] = {
        {1, "a|b||d", "|", "a"},    {2, "a|b||d", "|", "b"}, {3, "a|b||d", "|", ""},    {4, "a|b||d", "|", "d"},
        {5, "a|b||d", "|", ""},     {0, "a|b", "|", "a"},    {-3, "a|b", "|", "a"},     {1, "whole text", "|", "whole text"},
        {2, "whole text", "|", ""}, {2, "k=v=w", "=", "v"},  {2, "x<>y<>z", "<>", "y"}, {3, "x<>y<>z", "<>", "z"},
        {2, "x<y<>z", "<>", "z"},   {1, "", "|", ""},        {2, "a|", "|", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetDelimitedField(c.n, c.s, c.delim), c.out) << c.n << " " << c.s.toStdString();
}

TEST(StrToFloatAnySep, BothSeparators)
{
    const struct
    {
        QString in;
        double out;
    } cases[] = {
        {"12,50", 12.5},  {"12.50", 12.5}, {"", 0.0},   {"abc", 0.0}, {"1.234,5", 0.0}, {"-3", -3.0},
        {"0,001", 0.001}, {" 7,5 ", 7.5},  {",5", 0.5}, {"5.", 5.0},  {"1e3", 1000.0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(StrToFloatAnySep(c.in), c.out) << c.in.toStdString();
}

// Texts the number conversion would take but that are no decimal numbers.
TEST(StrToFloatAnySep, NoNumberGivesZero)
{
    // NaN, infinities, hex, out-of-range exponents, grouped digits, trailing letters, a lone sign
    // or dot, and non-ASCII digits all read as 0.
    const QString cases[] = {"nan",    "NaN",   "inf",   "-inf", "Infinity", "+INF", "0x1A", "1e400",
                             "-1e999", "1,2,3", "1 000", "12a",  ".",        "-",    "e5",   QStringLiteral("١٢")};
    for (const QString &c : cases)
        EXPECT_EQ(StrToFloatAnySep(c), 0.0) << c.toStdString();
}

// The usual forms, read without the general parsers, give the very double the general
// reading gives.
TEST(StrToFloatAnySep, UsualFormsGiveTheGeneralReadingsDouble)
{
    for (const char *text :
         {"0", "10", "40,10", "40.10", "-3,25", "0.1", "00012,5000", "123456789012345,6789", "9007199254740993", "0,30000000000000004", "-0", "5,"}) {
        bool ok = false;
        // The comparison is bitwise, so -0 must keep its sign and the 17-digit integer must round
        // the same way in both readings.
        const double general = QLocale::c().toDouble(QString::fromLatin1(text).replace(',', '.'), &ok);
        ASSERT_TRUE(ok) << text;
        const double read = StrToFloatAnySep(QString::fromLatin1(text));
        EXPECT_EQ(std::memcmp(&read, &general, sizeof read), 0) << text << ": " << read << " against " << general;
    }
}

TEST(IsBarcode, ThirteenOrEightDigits)
{
    const struct
    {
        QString in;
        bool out;
    } cases[] = {
        {"4601234567890", true},
        {"12345678", true},
        {"460123456789", false},
        {"46012345678A0", false},
        {"", false},
        {"1234567", false},
        {QStringLiteral("１２３４５６７８"), false},
    };
    // Full-width digits are refused, so only ASCII digits count.
    for (const auto &c : cases)
        EXPECT_EQ(IsBarcode(c.in), c.out) << c.in.toStdString();
}
