/*
 * Checks the Windows-1251 and CP866 converters in sys against fixed byte pairs and a round trip of
 * the whole Cyrillic alphabet. Windows-1251 is also compared with Qt's own windows-1251 codec for
 * every byte and every UTF-16 code unit. Each character a page cannot hold becomes one '?', and
 * toWindows1251IfComplete returns nothing whenever any character is missing.
 */
#include "platform/sys/CodePage.h"
#include <QStringDecoder>
#include <QStringEncoder>
#include <gtest/gtest.h>

namespace {

// One text with its expected bytes in both pages; each case is checked in both directions.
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
    // Adds the letters from А to я in UTF-16 order, plus Ё and ё, which lie outside that run.
    for (char16_t c = u'А'; c <= u'я'; ++c)
        alphabet += QChar(c);
    EXPECT_EQ(sys::fromWindows1251(sys::toWindows1251(alphabet)), alphabet);
    EXPECT_EQ(sys::fromCp866(sys::toCp866(alphabet)), alphabet);
    // One byte per character: 66 characters give 66 bytes.
    EXPECT_EQ(sys::toWindows1251(alphabet).size(), alphabet.size());
}

TEST(CodePage, CharactersThePageLacksBecomeQuestionMarks)
{
    EXPECT_EQ(sys::toWindows1251(QStringLiteral("Цена 5€ ✓ 😀 ок")), QByteArray("\xd6\xe5\xed\xe0 5\x88 ? ? \xee\xea"));
    // A sign can exist in one page and not the other: € gets a byte in Windows-1251 but a '?' in
    // CP866.
    EXPECT_EQ(sys::toCp866(QStringLiteral("5€ №1")), QByteArray("5? \xfc"
                                                                "1"));
}

// Windows-1251 reads and writes every byte and character as the system's converter does.
TEST(CodePage, Windows1251AgreesWithTheSystemConverterEverywhere)
{
    for (int byte = 0; byte < 256; ++byte) {
        const QByteArray one(1, char(byte));
        QStringDecoder decoder("windows-1251");
        ASSERT_EQ(sys::fromWindows1251(one), QString(decoder(one))) << byte;
    }
    for (int code = 0; code < 0x10000; ++code) {
        const QChar c{char16_t(code)};
        if (c.isSurrogate())
            continue;
        // A new encoder is made for each code unit, because an encoder's error state stays set
        // once raised and would mark every later character.
        QStringEncoder encoder("windows-1251");
        const QByteArray system = encoder(QStringView(&c, 1));
        const std::optional<QByteArray> complete = sys::toWindows1251IfComplete(QStringView(&c, 1));
        ASSERT_EQ(complete.has_value(), !encoder.hasError()) << code;
        if (complete) {
            ASSERT_EQ(*complete, system) << code;
        }
        ASSERT_EQ(sys::toWindows1251(QString(c)), complete.value_or("?")) << code;
    }
    // A pair of surrogates is one character the page lacks; a lone one is one too.
    const QString broken = QStringLiteral("я") + QChar(0xD83D) + QStringLiteral("Б") + QChar(0xDE00) + QStringLiteral("😀ё");
    // Six characters go in and six bytes come out: each lone surrogate, and the emoji's surrogate
    // pair, become one '?' apiece.
    EXPECT_EQ(sys::toWindows1251(broken), QByteArray("\xff?\xc1??\xb8"));
    EXPECT_FALSE(sys::toWindows1251IfComplete(broken));
    EXPECT_EQ(sys::fromWindows1251(QByteArray()), QString());
}

}
