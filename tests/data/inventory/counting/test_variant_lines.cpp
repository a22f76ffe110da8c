/*
 * Tests the parsers for web service reply lines. parseEanVariants keeps only
 * "trade|fabr|tradeId|fabrId" lines whose two ids are both positive numbers. parseServerNames
 * reads "id=name" lines, splits at the first '=', drops non-numeric ids and id 0, keeps negative
 * ids and cuts names to 250 characters.
 */
#include "data/webservice/BarcodeVariants.h"

#include <gtest/gtest.h>

using namespace webservice;

TEST(VariantLines, OnlyLinesWithBothIdsCount)
{
    const QList<EanVariant> v = parseEanVariants({
        QStringLiteral("Аспирин|Байер|120|7"),
        QStringLiteral("Без завода|Никто|121|0"),
        QStringLiteral("Без ид|Завод|x|5"),
        QStringLiteral("Короткая строка"),
        QStringLiteral("<html><body>Error</body></html>"),
        QStringLiteral("Анальгин|Фармстандарт|-3|4"),
    });
    ASSERT_EQ(v.size(), 1);
    EXPECT_EQ(v[0].tradeName, QStringLiteral("Аспирин"));
    EXPECT_EQ(v[0].fabrName, QStringLiteral("Байер"));
    EXPECT_EQ(v[0].tradeNameId, 120);
    EXPECT_EQ(v[0].fabrNameId, 7);
    // A fabricator id of 0 alone is enough to drop a line.
    EXPECT_TRUE(parseEanVariants({QStringLiteral("А|Б|1|0")}).isEmpty());
}

TEST(VariantLines, ServerNamesKeepEverythingAfterTheFirstEquals)
{
    const QList<ServerName> n = parseServerNames({
        QStringLiteral("120=Аспирин"),
        QStringLiteral("0=Нет"),
        QStringLiteral("без знака равенства"),
        QStringLiteral("-5=Местное=имя"),
        QStringLiteral("abc=Не число"),
    });
    ASSERT_EQ(n.size(), 2);
    EXPECT_EQ(n[0].serverId, 120);
    EXPECT_EQ(n[0].name, QStringLiteral("Аспирин"));
    EXPECT_EQ(n[1].serverId, -5);
    EXPECT_EQ(n[1].name, QStringLiteral("Местное=имя"));
    // 300 characters after the '=' come back as 250.
    EXPECT_EQ(parseServerNames({QStringLiteral("1=") + QString(300, QChar(u'я'))})[0].name.size(), 250);
}
