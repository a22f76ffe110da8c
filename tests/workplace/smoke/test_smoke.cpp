/*
 * Checks that tests run under a locale formatting short dates as dd.MM.yyyy, on Qt's offscreen
 * platform, with declared variables set.
 */
#include <QByteArray>
#include <QDate>
#include <QLocale>
#include <gtest/gtest.h>

TEST(Environment, RussianLocaleAndOffscreen)
{
    EXPECT_EQ(QLocale().toString(QDate(2026, 3, 5), QLocale::ShortFormat), QStringLiteral("05.03.2026"));
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray("offscreen"));
}

TEST(Environment, EveryDeclaredVariableReachesTheTest)
{
    EXPECT_EQ(qgetenv("KV_SMOKE_A"), QByteArray("1"));
    EXPECT_EQ(qgetenv("KV_SMOKE_B"), QByteArray("two"));
    EXPECT_FALSE(qgetenv("KVIRON_BUILD_DIR").isEmpty());
}
