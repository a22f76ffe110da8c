/*
 * Tests the read side of XlsWorkbook on files made by the test writer. It covers opening,
 * selecting a sheet, sheet size, the kind and text of each cell, and number formatting through
 * numberText. It also feeds in cut, overwritten and non-workbook bytes, expecting ok() or
 * selectSheet() to fail with a message naming the file. A workbook is readable only after ok() and
 * then selectSheet() both succeed.
 */
#include "data/inventory/xls/XlsWorkbook.h"
#include "tests/support/xls/XlsWriter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using xls::Cell;
using xls::XlsWorkbook;
using xlstest::XlsWriter;

namespace {

struct Workbook : ::testing::Test
{
    // Each test gets its own temporary folder; path() joins a file name onto it.
    QTemporaryDir dir;
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
};

// Turns a kind into a word so a failed comparison prints readable names; '?' covers values outside
// the four enumerators.
std::string kindText(const Cell &c)
{
    switch (c.kind) {
    case Cell::Kind::Empty: return "empty";
    case Cell::Kind::Number: return "number";
    case Cell::Kind::Text: return "text";
    case Cell::Kind::Date: return "date";
    }
    return "?";
}

}

// The test writer's file read back through FreeXL: every kind of cell it writes.
TEST_F(Workbook, ReadsBackWhatTheTestWriterWrote)
{
    XlsWriter writer;
    writer.addRow(
        0, {QStringLiteral("TRADE_NAME"), QStringLiteral("EAN13"), QStringLiteral("GDATE"), QStringLiteral("CUR_BALANCE"), QStringLiteral("PRICE_ROZN")});
    writer.addRow(1, {QStringLiteral("Аспирин таб. №10"), xlstest::Number{4601234567893.0}, QDate(2027, 3, 31), xlstest::Rk{12}, xlstest::Number{45.5}});
    writer.addRow(2, {QStringLiteral("Бинт"), xlstest::Blank{}, QStringLiteral("2028-01-15"), xlstest::Number{-0.25}, xlstest::Number{1e-7}});
    ASSERT_TRUE(writer.save(path("book.xls")));

    XlsWorkbook book(path("book.xls"));
    ASSERT_TRUE(book.ok()) << book.error().toStdString();
    ASSERT_TRUE(book.selectSheet(0)) << book.error().toStdString();
    // Sizes count the written cells: rows 0 to 2 and columns 0 to 4.
    EXPECT_EQ(book.rowCount(), 3u);
    EXPECT_EQ(book.columnCount(), 5u);
    // Date cells read back as ISO text, while a date typed as text stays Text. Numbers use
    // numberText's format, so Rk 12 is '12' and 1e-7 is '0.0000001'. Cells outside the sheet read
    // as Empty.
    const struct
    {
        unsigned row, column;
        Cell::Kind kind;
        QString text;
    } cases[] = {
        {0, 0, Cell::Kind::Text, QStringLiteral("TRADE_NAME")},
        {1, 0, Cell::Kind::Text, QStringLiteral("Аспирин таб. №10")},
        {1, 1, Cell::Kind::Number, QStringLiteral("4601234567893")},
        {1, 2, Cell::Kind::Date, QStringLiteral("2027-03-31")},
        {1, 3, Cell::Kind::Number, QStringLiteral("12")},
        {1, 4, Cell::Kind::Number, QStringLiteral("45.5")},
        {2, 1, Cell::Kind::Empty, QString()},
        {2, 2, Cell::Kind::Text, QStringLiteral("2028-01-15")},
        {2, 3, Cell::Kind::Number, QStringLiteral("-0.25")},
        {2, 4, Cell::Kind::Number, QStringLiteral("0.0000001")},
        {5, 0, Cell::Kind::Empty, QString()},  // below the sheet
        {0, 90, Cell::Kind::Empty, QString()}, // right of it
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << ":" << c.column);
        const Cell cell = book.cell(c.row, c.column);
        // Kinds are compared through kindText so a mismatch prints names rather than raw enum
        // values.
        EXPECT_EQ(kindText(cell), kindText(Cell{c.kind, {}}));
        EXPECT_EQ(cell.text.toStdString(), c.text.toStdString());
    }
    // Out-of-range reads leave the workbook usable; asking for a second sheet of a one-sheet file
    // fails and sets an error.
    EXPECT_TRUE(book.ok());
    EXPECT_FALSE(book.selectSheet(1));
    EXPECT_FALSE(book.error().isEmpty());
}

TEST_F(Workbook, NumbersAsEngineText)
{
    // numberText writes plain decimals with no exponent and no trailing zeros: 1e20 appears in
    // full and -2.5e-9 as -0.0000000025. 0.1 + 0.2 prints as 0.3, so rounding hides the last-bit
    // error while all 15 digits of 123456789012345 are kept.
    const struct
    {
        double value;
        const char *text;
    } cases[] = {
        {4601234567893.0, "4601234567893"},
        {0.0, "0"},
        {-3.0, "-3"},
        {12.5, "12.5"},
        {0.1 + 0.2, "0.3"},
        {123456789012345.0, "123456789012345"},
        {1e20, "100000000000000000000"},
        {1e-7, "0.0000001"},
        {-2.5e-9, "-0.0000000025"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(xls::numberText(c.value).toStdString(), c.text) << c.value;
}

// Files that are not workbooks give a message, never a crash.
TEST_F(Workbook, FilesThatAreNotWorkbooksGiveAMessage)
{
    XlsWriter writer;
    writer.addRow(0, {QStringLiteral("TRADE_NAME")});
    // good is a valid one-cell workbook that the broken cases cut short or overwrite.
    const QByteArray good = writer.fileBytes();
    const struct
    {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"text", "TRADE_NAME;CUR_BALANCE\r\nАспирин;1\r\n"},
        {"cut short", good.left(700)},
        {"broken container header", good.left(30) + QByteArray(2, '\x7f') + good.mid(32)},
        {"broken workbook stream", good.left(1536) + QByteArray(64, '\xff') + good.mid(1600)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile file(path("bad.xls"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        XlsWorkbook book(path("bad.xls"));
        // Either step may refuse a bad file, and the message is checked in both cases.
        const bool read = book.ok() && book.selectSheet(0);
        EXPECT_FALSE(read);
        // The message names the file.
        EXPECT_TRUE(book.error().contains(path("bad.xls"))) << book.error().toStdString();
    }
    // A path that does not exist fails already in the constructor, with the not-found message.
    XlsWorkbook missing(path("missing.xls"));
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().contains(QStringLiteral("не найден")));
}
