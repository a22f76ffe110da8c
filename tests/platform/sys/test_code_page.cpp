#include "platform/sys/CodePage.h"
#include <gtest/gtest.h>

namespace {

struct Case
{
    const char *utf8;
    QByteArray windows1251;
    QByteArray cp866;
};

TEST(CodePage, CyrillicLettersAndSignsHaveTheirBytes)
{
    const Case cases[] = {
        {"Ё", "\xa8", "\xf0"}, {"ё", "\xb8", "\xf1"}, {"№", "\xb9", "\xfc"}, {"А", "\xc0", "\x80"},
        {"я", "\xff", "\xef"}, {"п", "\xef", "\xaf"}, {"р", "\xf0", "\xe0"}, {"Итого: 12,50", "\xc8\xf2\xee\xe3\xee: 12,50", "\x88\xe2\xae\xa3\xae: 12,50"},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.utf8);
        EXPECT_EQ(sys::toWindows1251(text), c.windows1251) << c.utf8;
        EXPECT_EQ(sys::fromWindows1251(c.windows1251), text) << c.utf8;
        EXPECT_EQ(sys::toCp866(text), c.cp866) << c.utf8;
        EXPECT_EQ(sys::fromCp866(c.cp866), text) << c.utf8;
    }
}

TEST(CodePage, WholeAlphabetRoundTrips)
{
    QString alphabet = QStringLiteral("Ёё");
    for (char16_t c = u'А'; c <= u'я'; ++c)
        alphabet += QChar(c);
    EXPECT_EQ(sys::fromWindows1251(sys::toWindows1251(alphabet)), alphabet);
    EXPECT_EQ(sys::fromCp866(sys::toCp866(alphabet)), alphabet);
    EXPECT_EQ(sys::toWindows1251(alphabet).size(), alphabet.size());
}

TEST(CodePage, CharactersThePageLacksBecomeQuestionMarks)
{
    EXPECT_EQ(sys::toWindows1251(QStringLiteral("Цена 5€ ✓ 😀 ок")), QByteArray("\xd6\xe5\xed\xe0 5\x88 ? ? \xee\xea"));
    EXPECT_EQ(sys::toCp866(QStringLiteral("5€ №1")), QByteArray("5? \xfc"
                                                                "1"));
}

}
