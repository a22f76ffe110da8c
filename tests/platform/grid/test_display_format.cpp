/*
 * Tests the grid's formatting helpers in a Russian locale: number masks with sections and
 * literals, date-time masks, and formatting chosen by value type. It also tests conversion between
 * Windows-style colour integers and QColor, including system colours taken from a palette.
 */
#include <QDateTime>
#include <gtest/gtest.h>

#include "platform/grid/DisplayFormat.h"
#include "platform/grid/WinColor.h"

using namespace grid;

namespace {

const QLocale ru(QLocale::Russian, QLocale::Russia);
// The locale's group separator, whatever character it is, joins the thousands groups in the
// expected strings.
const QString nbsp = QLocale(QLocale::Russian, QLocale::Russia).groupSeparator();

struct NumberCase
{
    double value;
    const char *format;
    QString expected;
};

TEST(DisplayFormat, Numbers)
{
    // Sections split by ';' are for positive, negative and zero values; 0.001 takes the zero
    // section because it rounds to 0,00 at two places. An empty format prints the shortest form
    // with no grouping.
    const NumberCase cases[] = {
        {1234567.456, "#,##0.00", "1" + nbsp + "234" + nbsp + "567,46"},
        {-1234.5, "#,##0.00", "-1" + nbsp + "234,50"},
        {0.0, "#,##0.00", "0,00"},
        {12.5, "0.###", "12,5"},
        {12.0, "0.###", "12"},
        {0.5, "#.##", ",5"},
        {7.0, "000", "007"},
        {2.675, "0.00", "2,68"},
        {-5.0, "0.00;(0.00)", "(5,00)"},
        {0.001, "0.00;-0.00;\"ноль\"", "ноль"},
        {15.0, "0 'шт.'", "15 шт."},
        {3.25, "", "3,25"},
        {1234.5, "", "1234,5"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatNumber(c.value, c.format, ru), c.expected) << c.format << " " << c.value;
}

TEST(DisplayFormat, DatesAndTimes)
{
    // In these masks, mm after hh means minutes and nn always does; '/' comes out as the locale's
    // date separator, and zzz is milliseconds, so 12 prints as 012.
    const QDateTime dt(QDate(2024, 3, 7), QTime(9, 5, 4, 12));
    const struct
    {
        const char *format;
        const char *expected;
    } cases[] = {
        {"dd.mm.yyyy hh:nn", "07.03.2024 09:05"},
        {"dd.mm.yyyy", "07.03.2024"},
        {"d.m.yy", "7.3.24"},
        {"hh:mm:ss", "09:05:04"},
        {"h:nn", "9:05"},
        {"dd/mm/yyyy", "07.03.2024"},
        {"yyyy-mm-dd\"T\"hh:nn:ss.zzz", "2024-03-07T09:05:04.012"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatDateTime(dt, c.format, ru), QString::fromUtf8(c.expected)) << c.format;
}

TEST(DisplayFormat, ValuesByType)
{
    EXPECT_EQ(formatValue(QVariant(QDate(2024, 1, 2)), "", ru), "02.01.2024");
    EXPECT_EQ(formatValue(QVariant(QDateTime(QDate(2024, 1, 2), QTime(13, 4))), "dd.mm.yyyy hh:nn", ru), "02.01.2024 13:04");
    EXPECT_EQ(formatValue(QVariant(42), "#,##0.00", ru), "42,00");
    EXPECT_EQ(formatValue(QVariant(42), "", ru), "42");
    EXPECT_EQ(formatValue(QVariant(QStringLiteral("текст")), "#,##0.00", ru), "текст");
    EXPECT_EQ(formatValue(QVariant(), "#,##0.00", ru), "");
}

TEST(WinColor, PlainAndSystemColours)
{
    EXPECT_EQ(colorFromWin(255, QPalette()), QColor(255, 0, 0));
    EXPECT_EQ(colorFromWin(0xFF0000, QPalette()), QColor(0, 0, 255));
    // 13488336 is 0xCDD0D0: the low byte 0xD0 is red, then green 0xD0, then blue 0xCD.
    EXPECT_EQ(colorFromWin(13488336, QPalette()), QColor(0xD0, 0xD0, 0xCD));
    EXPECT_EQ(winFromColor(QColor(0x12, 0x34, 0x56)), 0x563412);
    QPalette pal;
    pal.setColor(QPalette::Button, QColor(1, 2, 3));
    pal.setColor(QPalette::Highlight, QColor(4, 5, 6));
    // Values with the top bit set name a system colour that is read from the palette.
    EXPECT_EQ(colorFromWin(int(0x8000000F), pal), QColor(1, 2, 3)); // button face
    EXPECT_EQ(colorFromWin(int(0x8000000D), pal), QColor(4, 5, 6)); // highlight
    EXPECT_FALSE(colorFromWin(kWinColorDefault, pal).isValid());
}

}
