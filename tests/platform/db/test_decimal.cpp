/*
 * Tests fb::Decimal, an integer value with a decimal scale. The tests cover parsing with either
 * separator, rescaling with half-away-from-zero rounding, formatting and comparison across scales.
 * They also check conversion to the nearest double and use inside QVariant.
 */
#include "platform/db/Decimal.h"
#include "platform/db/Error.h"
#include <QVariant>
#include <gtest/gtest.h>

using fb::Decimal;

TEST(Decimal, ParsesBothSeparatorsAndRefusesJunk)
{
    struct Case
    {
        const char *text;
        std::int64_t value;
        int scale;
    };
    // A leading point is allowed and surrounding spaces are ignored; the scale equals the digits
    // after the separator, so 7.50 keeps scale 2.
    const Case cases[] = {{"0.29", 29, 2}, {"4,35", 435, 2}, {"-12", -12, 0}, {" +7.50 ", 750, 2}, {"12345678901.2345", 123456789012345, 4}, {".5", 5, 1}};
    for (const Case &c : cases) {
        const auto d = Decimal::fromString(QString::fromUtf8(c.text));
        ASSERT_TRUE(d) << c.text;
        EXPECT_EQ(d->value, c.value) << c.text;
        EXPECT_EQ(d->scale, c.scale) << c.text;
    }
    // Empty text, a lone sign, several points, an exponent, letters, a value beyond 64 bits and
    // inner spaces are all refused.
    for (const char *bad : {"", "-", "1.2.3", "1e3", "12a", "99999999999999999999", "1 000"})
        EXPECT_FALSE(Decimal::fromString(QString::fromUtf8(bad))) << bad;
}

TEST(Decimal, RescalesHalfAwayFromZeroAndFormats)
{
    // 1.005 rounded to two places becomes 1.01 and -1.005 becomes -1.01, while 1.004 drops to
    // 1.00.
    EXPECT_EQ(Decimal(1005, 3).rescaled(2).value, 101);
    EXPECT_EQ(Decimal(-1005, 3).rescaled(2).value, -101);
    EXPECT_EQ(Decimal(1004, 3).rescaled(2).value, 100);
    EXPECT_EQ(Decimal(29, 2).rescaled(4).value, 2900);
    // Scaling up by 100 would overflow int64, so it throws.
    EXPECT_THROW(Decimal(INT64_MAX / 10, 0).rescaled(2), fb::Error);
    EXPECT_EQ(Decimal(-5, 2).toString(), "-0.05");
    EXPECT_EQ(Decimal(123456789012345, 4).toString(), "12345678901.2345");
    // INT64_MIN formats in full even though its magnitude has no positive int64.
    EXPECT_EQ(Decimal(INT64_MIN, 0).toString(), "-9223372036854775808");
    EXPECT_EQ(Decimal::fromDouble(0.29, 2), Decimal(29, 2));
    EXPECT_EQ(Decimal::fromDouble(4.35, 2).value, 435);
    // Equality compares amounts, so 4.35 at scale 2 equals 4.350 at scale 3, and 0.29 is less than
    // 0.3.
    EXPECT_EQ(Decimal(435, 2), Decimal(4350, 3));
    EXPECT_TRUE(Decimal(29, 2) < Decimal(3, 1));
}

// The double is the one nearest to the decimal, as the text gives it, at every scale
// and at the ends of the range.
TEST(Decimal, ToDoubleIsTheNearestDouble)
{
    const Decimal cases[] = {
        {435, 2},        {-29, 2},       {1, 4}, {12345678901234, 4},      {-3333333, 7}, {(std::int64_t(1) << 53) - 1, 3}, {std::int64_t(1) << 53, 2},
        {INT64_MAX, 18}, {INT64_MIN, 0}, {7, 0}, {999999999999999999, 18}, {1, 18}};
    // Each double must equal the one obtained by parsing the formatted text; the cases include
    // values near 2^53 and scale 18.
    for (const Decimal &d : cases)
        EXPECT_EQ(d.toDouble(), d.toString().toDouble()) << d.toString().toStdString();
    // A stride of 7 over plus and minus 100000 at scales 2 and 4 covers many fractions with no
    // exact binary form.
    for (std::int64_t v = -100000; v <= 100000; v += 7)
        for (int scale : {2, 4}) {
            const Decimal d{v, scale};
            ASSERT_EQ(d.toDouble(), d.toString().toDouble()) << d.toString().toStdString();
        }
}

TEST(Decimal, ConvertsInsideQVariant)
{
    // The meta type is registered before any conversion; toLongLong truncates 4.35 to 4.
    fb::registerDecimalMetaType();
    const QVariant v = QVariant::fromValue(Decimal(435, 2));
    EXPECT_EQ(v.toString(), "4.35");
    EXPECT_DOUBLE_EQ(v.toDouble(), 4.35);
    EXPECT_EQ(v.toLongLong(), 4);
    EXPECT_EQ(v, QVariant::fromValue(Decimal(435, 2)));
}
