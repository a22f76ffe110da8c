/*
 * Checks how stock search text is read: label barcodes are decoded to stock line IDs, and text is
 * split into words. StockSearch::parse chooses between a barcode, a price and a word search, and
 * LIKE patterns escape their wildcards.
 */
#include "data/stock/StockSearch.h"
#include <gtest/gtest.h>

TEST(InternalBarcode, DecodesLabelBarcodes)
{
    const struct
    {
        const char *text;
        int id;
    } cases[] = {
        {"2000000123455", 12345},
        {"2100000000777", -77},
        {"2000000000017", 1},
        {"20000017", 1},      // an 8-digit label
        {"4601234567893", 0}, // a maker's barcode is no internal one
        {"12345678", 0},
        {"2", 0},
        {"", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(stock::decodeInternalBarcode(QString::fromUtf8(c.text)), c.id) << c.text;
}

TEST(StockSearchWords, SplitsAtBlanksAndPunctuation)
{
    // Words are lower-cased and split at blanks, commas, dots, quotes and apostrophes, while a
    // hyphen stays inside a word.
    EXPECT_EQ(stock::searchWords(QStringLiteral("  Аспирин,100 ")), (QStringList{"аспирин", "100"}));
    EXPECT_EQ(stock::searchWords(QStringLiteral("\"Но-шпа\" таб.")), (QStringList{"но-шпа", "таб"}));
    EXPECT_EQ(stock::searchWords(QStringLiteral("a'b   c")), (QStringList{"a", "b", "c"}));
    EXPECT_TRUE(stock::searchWords(QStringLiteral(" ,. ")).isEmpty());
}

TEST(StockSearch, ChoosesBarcodePriceOrWords)
{
    const StockSearch ean = StockSearch::parse(QStringLiteral("4601234567893"));
    EXPECT_TRUE(ean.byEan13);
    EXPECT_FALSE(ean.byPrice);
    EXPECT_FALSE(ean.internalBarcode);
    EXPECT_TRUE(ean.words.isEmpty());

    const StockSearch label = StockSearch::parse(QStringLiteral("2100000000777"));
    EXPECT_TRUE(label.internalBarcode);
    EXPECT_EQ(label.internalId, -77);

    // Either decimal separator makes a price search, which carries no words.
    for (const char *text : {"150,5", "150.5"}) {
        const StockSearch price = StockSearch::parse(QString::fromUtf8(text));
        EXPECT_TRUE(price.byPrice) << text;
        EXPECT_DOUBLE_EQ(price.price, 150.5) << text;
        EXPECT_TRUE(price.words.isEmpty());
    }

    const StockSearch words = StockSearch::parse(QStringLiteral("аспирин, 100"));
    EXPECT_FALSE(words.byEan13);
    EXPECT_FALSE(words.byPrice);
    EXPECT_EQ(words.words, (QStringList{"аспирин", "100"}));

    EXPECT_TRUE(StockSearch::parse(QString()).words.isEmpty());
    // A zero is not taken as a price.
    EXPECT_FALSE(StockSearch::parse(QStringLiteral("0")).byPrice);
}

TEST(ContainsLikePattern, EscapesWildcards)
{
    EXPECT_EQ(stock::containsLikePattern(QStringLiteral("ab")), QStringLiteral("%ab%"));
    // Backslash is the escape character, so %, _ and the backslash itself each get one in front,
    // and the whole text is wrapped in %.
    EXPECT_EQ(stock::containsLikePattern(QStringLiteral("5%_x\\")), QStringLiteral("%5\\%\\_x\\\\%"));
}
