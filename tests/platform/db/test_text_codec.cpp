#include "platform/db/TextCodec.h"
#include <QStringDecoder>
#include <QStringEncoder>
#include <gtest/gtest.h>

using fb::TextCodec;

namespace {

// The bytes of one value as the system's converter writes them on its own.
QByteArray systemBytes(const char *encoding, QStringView text)
{
    QStringEncoder encoder(encoding);
    return encoder.encode(text);
}

}

// WIN1251 goes by the code page's table: every byte and every character comes out as
// the system's converter has them, a character the page lacks as 0x1A.
TEST(TextCodec, Win1251AgreesWithTheSystemConverter)
{
    TextCodec codec(QStringLiteral(" win1251 "));
    EXPECT_EQ(codec.charset(), "WIN1251");
    for (int byte = 0; byte < 256; ++byte) {
        const QByteArray one(1, char(byte));
        QStringDecoder decoder("windows-1251");
        ASSERT_EQ(codec.decode(one), QString(decoder(one))) << byte;
    }
    for (int code = 0; code < 0x10000; ++code) {
        const QChar c{char16_t(code)};
        if (c.isSurrogate())
            continue;
        ASSERT_EQ(codec.encode(QStringView(&c, 1)), systemBytes("windows-1251", QStringView(&c, 1))) << code;
    }
    const QString text = QStringLiteral("Анальгин\u200b №10 € ✓ 😀\U000E0001 ok\uFEFF");
    EXPECT_EQ(codec.encode(text), systemBytes("windows-1251", text));
    QByteArray buffer(codec.maxEncodedSize(text.size()), '\0');
    EXPECT_EQ(QByteArray(buffer.data(), codec.encodeInto(buffer.data(), text) - buffer.data()), codec.encode(text));
    EXPECT_EQ(codec.decode(codec.encode(QStringLiteral("Итого: 12,50"))), QStringLiteral("Итого: 12,50"));
}

// Each value stands alone: a lone surrogate at the end of one is its own lacking
// character and changes nothing of the next value.
TEST(TextCodec, ValuesDoNotLeakIntoEachOther)
{
    TextCodec codec;
    EXPECT_EQ(codec.encode(QString(QStringLiteral("a")) + QChar(0xD83D)), QByteArray("a\x1a"));
    EXPECT_EQ(codec.encode(QString(QChar(0xDE00)) + QStringLiteral("b")), QByteArray("\x1a"
                                                                                     "b"));
    EXPECT_EQ(codec.encode(QStringLiteral("Б")), QByteArray("\xc1"));
}

// The other character sets still go by the system's converters.
TEST(TextCodec, OtherCharsetsGoByTheSystemConverters)
{
    struct Case
    {
        const char *charset;
        const char *encoding;
    };
    const Case cases[] = {{"UTF8", "UTF-8"}, {"DOS866", "IBM866"}, {"KOI8R", "KOI8-R"}, {"NONE", "ISO-8859-1"}};
    const QString text = QStringLiteral("Цена 5 руб.");
    for (const Case &c : cases) {
        TextCodec codec(QString::fromLatin1(c.charset));
        EXPECT_EQ(codec.encode(text), systemBytes(c.encoding, text)) << c.charset;
        QStringDecoder decoder(c.encoding);
        EXPECT_EQ(codec.decode(systemBytes(c.encoding, text)), QString(decoder(systemBytes(c.encoding, text)))) << c.charset;
    }
    EXPECT_THROW(TextCodec(QStringLiteral("WIN9999")), std::exception);
}
