// The bounds on attributes and token length, looked at before a reader parses a document.
#include "platform/sys/XmlTokenBounds.h"

#include <gtest/gtest.h>

namespace {

// The document in pieces of `piece` characters, as text and as bytes: the error of each.
std::pair<QString, QString> scanned(const QString &document, int piece, int maxAttributes, qsizetype maxLength)
{
    // Two bounds objects get the same document, one as UTF-16 text and one as UTF-8 bytes. This
    // checks that both feeding paths count alike.
    sys::XmlTokenBounds text(maxAttributes, maxLength);
    sys::XmlTokenBounds bytes(maxAttributes, maxLength);
    const QByteArray utf8 = document.toUtf8();
    // Feeding in pieces puts token and tag boundaries between `add` calls, so the count must carry
    // state across calls.
    for (qsizetype at = 0; at < document.size(); at += piece)
        text.add(QStringView(document).mid(at, piece));
    // Byte pieces may split a multibyte character, which is why the Cyrillic cases do not check
    // this path.
    for (qsizetype at = 0; at < utf8.size(); at += piece)
        bytes.add(QByteArrayView(utf8.mid(at, piece)));
    return {text.error(), bytes.error()};
}

TEST(XmlTokenBounds, CountsAttributesOfOneTagAndTheLengthOfOneToken)
{
    const struct
    {
        const char *what;
        QString document;
        QString error; // empty: within
    } cases[] = {
        {"three attributes", "<?xml version=\"1.0\"?>\n<r a=\"1\" b='2' c=\"3\"/>", {}},
        {"four attributes", "<r>\n\n<e a=\"1\" b=\"2\" c=\"3\" d=\"4\"/></r>", "у элемента больше 3 атрибутов (строка 3)"},
        {"= inside values", "<r a=\"x=y=z\" b='==>'>text = more = and = more</r>", {}},
        {"= in a comment", "<r><!--a=1 b=2 c=3 d=4>--><e/></r>", {}},
        {"= in CDATA", "<r><![CDATA[a=b=c=d=>]]></r>", {}},
        {"attributes on several tags", "<r a=\"1\" b=\"2\" c=\"3\"><e a=\"1\" b=\"2\" c=\"3\"/></r>", {}},
        {"a run of text at the bound", "<r>" + QString(16, u'д') + "</r>", {}},
        {"a run of text beyond it", "<r>\n" + QString(17, u'д') + "</r>", "тег или текст длиннее 16 знаков (строка 2)"},
        {"a long tag", "<r><element_name_is_longer/></r>", "тег или текст длиннее 24 знаков (строка 1)"},
        {"a long comment", "<r><!-- a comment longer --></r>", "тег или текст длиннее 24 знаков (строка 1)"},
    };
    for (const auto &c : cases) {
        // A piece of 1 splits every character, 3 splits tags mid-way, 1000 hands over each whole
        // document at once.
        for (const int piece : {1, 3, 1000}) {
            // UTF-8 counts a Cyrillic letter as two bytes: the text bound is for the text pieces.
            const auto [text, bytes] = scanned(c.document, piece, 3, c.document.contains(u'д') ? 16 : 24);
            EXPECT_EQ(text, c.error) << c.what << " by " << piece;
            // For ASCII documents one character is one byte, so both paths must give the same
            // error.
            if (!c.document.contains(u'д')) {
                EXPECT_EQ(bytes, c.error) << c.what << " by " << piece;
            }
        }
    }
}

TEST(XmlTokenBounds, AnErrorStays)
{
    sys::XmlTokenBounds bounds(1, 100);
    EXPECT_TRUE(bounds.add(QStringView(u"<r a='1'>")).isEmpty());
    // The limit is one attribute, so the second tag with two breaks it, even though the first tag
    // passed.
    const QString error = bounds.add(QStringView(u"<e a='1' b='2'/>"));
    EXPECT_EQ(error, "у элемента больше 1 атрибутов (строка 1)");
    // Once set, the error is returned by every later `add`, even for a piece that is itself within
    // bounds.
    EXPECT_EQ(bounds.add(QStringView(u"</r>")), error);
}

}
