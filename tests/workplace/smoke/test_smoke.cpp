#include <QDate>
#include <QLocale>
#include <gtest/gtest.h>

TEST(Environment, RussianLocaleAndOffscreen)
{
    EXPECT_EQ(QLocale().toString(QDate(2026, 3, 5), QLocale::ShortFormat), QStringLiteral("05.03.2026"));
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray("offscreen"));
}
