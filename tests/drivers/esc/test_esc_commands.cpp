/*
 * Checks the helpers behind the ESC printer driver: parsing comma-separated byte codes, reading a
 * line width, keeping the key=value command list in Windows-1251, and cutting text into padded
 * chunks. Each table-driven test compares one helper's result case by case, and the last test puts
 * a time bound on very long input.
 */
#include "drivers/UEscCommands.h"
#include "drivers/UEscLayout.h"

#include "tests/drivers/support/DriverTestSupport.h"
#include "platform/sys/CodePage.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using drivertest::bytes;

// Parsing stops at the first field that is empty, not a whole number, or outside 0..255, and keeps
// only the bytes before it. So "27,300,3" gives just 27, and ",27" gives nothing. Spaces around a
// number are accepted.
TEST(EscByteList, EndsAtTheFirstEmptyOrInvalidField)
{
    const struct
    {
        const char *value;
        QByteArray bytes;
    } cases[] = {
        {"27,100,3", bytes({27, 100, 3})}, {"27,,3", bytes({27})},    {",27", {}}, {"27,", bytes({27})}, {"", {}}, {"0,255", bytes({0, 255})},
        {" 27, 100", bytes({27, 100})},    {"27,300,3", bytes({27})}, // no byte above 255
        {"27,-1,3", bytes({27})},          {"27,x,3", bytes({27})},   {"1b", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(esc::ParseByteCodes(QString::fromUtf8(c.value)), c.bytes) << c.value;
}

// A trimmed whole number from 2 to 1000 is used as it is, and anything below 2 becomes 2.
// Unreadable text and values above 1000, including ones that overflow an int, give the default
// passed as the second argument (20 here).
TEST(EscLineWidth, DefaultsAndClampsBelowTwoAndRefusesAboveAThousand)
{
    const struct
    {
        const char *value;
        int width;
    } cases[] = {{"48", 48}, {" 24 ", 24},   {"", 20},     {"abc", 20},        {"1", 2},           {"0", 2},
                 {"-7", 2},  {"1000", 1000}, {"1001", 20}, {"2147483647", 20}, {"99999999999", 20}};
    for (const auto &c : cases)
        EXPECT_EQ(esc::lineWidth(QString::fromUtf8(c.value), 20), c.width) << c.value;
}

TEST(EscCommandList, NamesMatchWithoutCaseAndTheFirstWins)
{
    // Lines may end in CRLF, LF or a lone CR, which makes five lines here. A line with no "="
    // still counts as a line but has no value, and a value keeps any later "=", as "DOS=x" shows.
    const auto list =
        esc::TEscCommandList::fromBytes(sys::toWindows1251("комментарий без знака\r\nОТРЕЗКА=27,100,3\r\nОтрезка=1\nКодировка=DOS=x\rШирокий текст="));
    EXPECT_EQ(list.lines.size(), 5);
    EXPECT_EQ(list.value(esc::KeyCut), "27,100,3");
    EXPECT_EQ(list.value(esc::KeyCodePage), "DOS=x");
    EXPECT_EQ(list.value(esc::KeyWideText), "");
    EXPECT_EQ(list.value("комментарий без знака"), "");
    EXPECT_EQ(list.value(esc::KeyInit), "");
}

TEST(EscCommandList, SetValueReplacesAppendsAndRemoves)
{
    esc::TEscCommandList list;
    list.lines = QStringList{"Чужой=1", "отрезка=5", "Кодировка=dos", "Отрезка=6"};
    // setValue rewrites the first matching line under the key's own spelling and leaves later
    // duplicates alone. A key that is not present is appended at the end.
    list.setValue(esc::KeyCut, "27,100,3");
    list.setValue(esc::KeyInit, "27,64");
    EXPECT_EQ(list.lines, (QStringList{"Чужой=1", "Отрезка=27,100,3", "Кодировка=dos", "Отрезка=6", "Инициализация=27,64"}));
    // An empty value removes every line with that key, including the duplicate left by the call
    // above.
    list.setValue(esc::KeyCut, "");
    EXPECT_EQ(list.lines, (QStringList{"Чужой=1", "Кодировка=dos", "Инициализация=27,64"}));
    EXPECT_EQ(list.toBytes(), sys::toWindows1251("Чужой=1\r\nКодировка=dos\r\nИнициализация=27,64\r\n"));
}

// Pieces are trimmed before they are padded, as "abcd  efgh" at width 5 shows. Align 0 pads on the
// right, 1 on the left and 2 on both sides, while an unknown align such as 7 leaves the trimmed
// text as it is. Blank text gives no chunks.
TEST(EscLayout, CutsEveryWidthAndPadsByAlignment)
{
    const struct
    {
        const char *text;
        int width;
        qint16 align;
        QStringList chunks;
    } cases[] = {
        {"  abc  ", 5, 0, {"abc  "}},
        {"abc", 5, 1, {"  abc"}},
        {"abc", 5, 2, {" abc "}},
        {"abcd", 5, 2, {" abcd "}}, // one longer than the width
        {"abc", 5, 7, {"abc"}},
        {"abcdefgh ij", 4, 0, {"abcd", "efgh", "ij  "}},
        {"abcd  efgh", 5, 0, {"abcd ", "efgh "}},
        {"ab", 1, 0, {"a", "b"}},
        {"   \t  ", 5, 0, {}},
        {"", 5, 2, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(esc::lineChunks(QString::fromUtf8(c.text), c.width, c.align), c.chunks) << c.text << " width " << c.width << " align " << c.align;
}

// Centring puts ceil((width - length) / 2) spaces on each side. Here 47 - 10 = 37, so there are 19
// on each side and 48 characters in all, one more than the width whenever the difference is odd.
TEST(EscLayout, CentresTenCharactersAtWidthFortySevenToFortyEight)
{
    const QStringList chunks = esc::lineChunks("Аптека №10", 47, 2);
    ASSERT_EQ(chunks.size(), 1);
    EXPECT_EQ(chunks[0], QString(19, ' ') + "Аптека №10" + QString(19, ' '));
}

// A long byte list or text costs time in proportion to its length.
TEST(EscParsing, LongInputsTakeLinearTime)
{
    QElapsedTimer timer;
    timer.start();
    const QString list = QStringLiteral("27,").repeated(200000) + QStringLiteral("3");
    EXPECT_EQ(esc::ParseByteCodes(list).size(), 200001);
    const QStringList chunks = esc::lineChunks(QString(400000, QLatin1Char('x')), 2, 2);
    EXPECT_EQ(chunks.size(), 200000);
    EXPECT_EQ(chunks.first(), "xx");
    EXPECT_EQ(esc::lineChunks("x", 1000, 2).first().size(), 1001);
    EXPECT_LT(timer.elapsed(), 3000);
}
