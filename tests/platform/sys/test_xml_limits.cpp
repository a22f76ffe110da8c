/*
 * Tests two XML helpers. `readFieldText` returns the text inside one element and refuses nesting
 * beyond a fixed depth. `xmlErrorString` gives reader errors in which control characters appear as
 * `U+` codes. The depth cases place the reader on an element with `moveTo` before reading. The
 * error cases read a whole document with `errorOf` and ask for its message, with and without the
 * document bytes.
 */
#include "platform/sys/XmlLimits.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// The reader moved onto the first element named `name`, its depth counted.
int moveTo(QXmlStreamReader &reader, QStringView name)
{
    // Counts open elements; the increment sits inside the condition so every start tag raises the
    // depth before the name is compared. For `<r><f>`, `f` gives 2.
    int depth = 0;
    while (reader.readNext() != QXmlStreamReader::Invalid) {
        if (reader.isStartElement() && ++depth && reader.name() == name)
            return depth;
        if (reader.isEndElement())
            --depth;
    }
    // Reached when the reader yields `Invalid` before the element turns up.
    return -1;
}

QString errorOf(const QByteArray &document)
{
    QXmlStreamReader reader(document);
    while (!reader.atEnd())
        reader.readNext();
    // The document bytes are passed along, which lets the message name the offending character by
    // its code.
    return sys::xmlErrorString(reader, document);
}

}

TEST(XmlFieldText, ReadsTheTextInsideAndBoundsItsDepth)
{
    const auto nested = [](int levels) {
        // `f` sits at depth 2, so `levels` nested `<i>` reach depth 2 + `levels`. At 62 the
        // innermost is at 64 and is read; at 63 it reaches 65, beyond the 64 levels the error text
        // names.
        return "<r><f>a" + QByteArray("<i>").repeated(levels) + "b" + QByteArray("</i>").repeated(levels) + "&amp;c</f><g/></r>";
    };
    const struct
    {
        int levels;
        bool refused;
    } cases[] = {{0, false}, {2, false}, {62, false}, {63, true}, {100000, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.levels);
        QXmlStreamReader reader(nested(c.levels));
        const int depth = moveTo(reader, u"f");
        ASSERT_EQ(depth, 2);
        const QString text = sys::readFieldText(reader, depth);
        EXPECT_EQ(reader.hasError(), c.refused);
        if (c.refused) {
            EXPECT_EQ(text, QString());
            EXPECT_EQ(reader.errorString(), QStringLiteral("вложенность элементов глубже 64 уровней"));
            continue;
        }
        EXPECT_EQ(text, QStringLiteral("ab&c"));
        // On success the reader is left on `f`'s end element, so the caller's loop continues with
        // the next sibling `g`.
        EXPECT_TRUE(reader.isEndElement());
        EXPECT_EQ(reader.name(), QStringLiteral("f"));
        ASSERT_TRUE(reader.readNextStartElement());
        EXPECT_EQ(reader.name(), QStringLiteral("g"));
    }
}

// A control character in a document is named by its code, in English and in
// Qt's Russian alike; other texts keep their own characters.
TEST(XmlErrorText, ControlCharactersAreShownByTheirCode)
{
    EXPECT_EQ(sys::visibleCharacters(QStringLiteral("a") + QChar(0) + QChar(0x200B) + QStringLiteral("б\u00A0в")), QStringLiteral("aU+0000U+200Bб\u00A0в"));
    // The explicit length 17 keeps the embedded NUL and the bytes after it, which a C string
    // literal would cut off.
    const QByteArray nul("<r><a>x\0y</a></r>", 17);
    EXPECT_EQ(errorOf(nul), QStringLiteral("Unexpected 'U+0000'."));
    EXPECT_EQ(errorOf(QByteArray("<r><a>x\x01y</a></r>")), QStringLiteral("Unexpected 'U+0001'."));
    EXPECT_EQ(errorOf("<r></s>"), QStringLiteral("Opening and ending tag mismatch."));

    QTranslator russian;
    if (!russian.load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        GTEST_SKIP() << "qtbase_ru is not installed";
    QCoreApplication::installTranslator(&russian);
    EXPECT_EQ(errorOf(nul), QStringLiteral("Неожиданный «U+0000»."));
    QXmlStreamReader withoutDocument(nul);
    while (!withoutDocument.atEnd())
        withoutDocument.readNext();
    // Without the document bytes the character cannot be shown by code, so the message names it
    // generically instead.
    EXPECT_EQ(sys::xmlErrorString(withoutDocument), QStringLiteral("Неожиданный «управляющий символ»."));
    // Removing the translator keeps later tests on English texts.
    QCoreApplication::removeTranslator(&russian);
}
