/*
 * Tests GridModel, a proxy that maps display columns onto source fields by name, then formats,
 * aligns, checks, sorts and sums them. Each fixture test makes a goods model owned by a QObject
 * and sets it as the source before the test sets its columns. Data, sort and sum calls address
 * display columns, so setColumns has to come first. A second group stores a custom exact-decimal
 * type that is registered as convertible to double, and checks that it formats, sorts and sums as
 * a number. The last test checks that colours and a font set on a source row override the column's
 * own.
 */
#include <QFont>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <gtest/gtest.h>

#include "tests/platform/grid/GridFixture.h"
#include "platform/grid/GridModel.h"

using namespace grid;

namespace {

// Builds a Column with only the field name and header title set; the title is read as UTF-8 so
// Cyrillic titles survive.
Column col(const char *field, const char *title = "")
{
    Column c;
    c.fieldName = QString::fromLatin1(field);
    c.title = QString::fromUtf8(title);
    return c;
}

// Members are built in declaration order and destroyed in reverse, so the source gets its parent
// first and the model is destroyed before the source it points to.
struct GridModelTest : ::testing::Test
{
    QObject owner;
    QStandardItemModel *source = makeGoodsModel(&owner);
    GridModel model;
    void SetUp() override { model.setSourceModel(source); }
    QString text(int row, int column) { return model.index(row, column).data().toString(); }
};

TEST_F(GridModelTest, ColumnsBindFieldsByNameAndMissingFieldsStayEmpty)
{
    Column price = col("price");
    price.displayFormat = "#,##0.00";
    Column vital = col("IS_VITAL");
    vital.checkBoxes = true;
    // "GONE" names no field of the goods model, so display column 2 maps to source column -1 and
    // shows no data; the title with a bar is returned whole as the header.
    model.setColumns({col("NAME", "Товар|Название"), price, col("GONE"), vital});
    ASSERT_EQ(model.columnCount(), 4);
    EXPECT_EQ(text(0, 0), "Цитрамон");
    // The lowercase "price" still binds, so this relies on field names matching without regard to
    // case; "#,##0.00" gives two decimals with a comma, for example "21,00".
    EXPECT_EQ(text(1, 1), "21,00");
    EXPECT_EQ(model.sourceColumn(2), -1);
    EXPECT_FALSE(model.index(0, 2).data().isValid());
    EXPECT_EQ(model.index(1, 3).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(model.index(0, 3).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // A check-box column shows its state only through CheckStateRole and leaves the display text
    // empty.
    EXPECT_EQ(text(1, 3), "");
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Товар|Название");
    // A numeric column is aligned right.
    EXPECT_EQ(model.index(0, 1).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

TEST_F(GridModelTest, CheckBoxWritesIntegerFlagAndReadOnlyRefuses)
{
    Column vital = col("IS_VITAL");
    vital.checkBoxes = true;
    Column locked = vital;
    locked.readOnly = true;
    model.setColumns({vital, locked});
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole));
    // Checking the box stores the plain integer 1 of type Int in the source's IS_VITAL cell, not a
    // bool or a check-state value.
    EXPECT_EQ(source->data(source->index(0, 3)).metaType().id(), QMetaType::Int);
    EXPECT_EQ(source->data(source->index(0, 3)).toInt(), 1);
    // The read-only copy binds the same field but refuses the write, so the value written through
    // column 0 stays 1.
    EXPECT_FALSE(model.setData(model.index(0, 1), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(source->data(source->index(0, 3)).toInt(), 1);
}

TEST_F(GridModelTest, SortsAscendingByTextNumberAndKeepsCurrentRow)
{
    model.setColumns({col("NAME"), col("QUANT"), col("GONE")});
    QPersistentModelIndex current = model.index(2, 0); // "Бинт"
    // Names sort without regard to case: lowercase "аспирин" lands between "Анальгин" and "Бинт".
    ASSERT_TRUE(model.sortByColumn(0));
    QStringList names;
    for (int r = 0; r < model.rowCount(); ++r)
        names << text(r, 0);
    EXPECT_EQ(names, QStringList({"Анальгин", "аспирин", "Бинт", "валидол", "Цитрамон"}));
    // The persistent index taken before the sort still refers to the same item after the rows are
    // rearranged.
    EXPECT_EQ(current.row(), 2);
    EXPECT_EQ(current.data().toString(), "Бинт");

    // QUANT is compared through EditRole as numbers, so each row's value is not less than the one
    // above it.
    ASSERT_TRUE(model.sortByColumn(1));
    for (int r = 1; r < model.rowCount(); ++r)
        EXPECT_LE(model.index(r - 1, 1).data(Qt::EditRole).toInt(), model.index(r, 1).data(Qt::EditRole).toInt());
    EXPECT_EQ(current.data().toString(), "Бинт");
    // Equal keys keep their source order.
    EXPECT_FALSE(model.sortByColumn(2));
}

TEST_F(GridModelTest, RowsAddedAfterSortComeInSourceOrder)
{
    model.setColumns({col("NAME")});
    model.sortByColumn(0);
    // Appending to the source drops the sort: sortedColumn becomes -1, rows return to source
    // order, and the new row comes last at row 5.
    source->appendRow(new QStandardItem(QStringLiteral("Йод")));
    EXPECT_EQ(model.sortedColumn(), -1);
    ASSERT_EQ(model.rowCount(), 6);
    EXPECT_EQ(text(0, 0), "Цитрамон");
    EXPECT_EQ(text(5, 0), "Йод");
    // Removing source row 0 removes "Цитрамон", so the second source row, "аспирин", becomes
    // first.
    source->removeRow(0);
    EXPECT_EQ(text(0, 0), "аспирин");
}

TEST_F(GridModelTest, ChangedSourceRowRepaintsItsSortedRow)
{
    model.setColumns({col("NAME")});
    model.sortByColumn(0);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Source row 0 is shown last (row 4) in the sorted view, so the single dataChanged must report
    // row 4, not the source row 0.
    source->setData(source->index(0, 0), QStringLiteral("Цитрамон П")); // shown last
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 4);
    EXPECT_EQ(text(4, 0), "Цитрамон П");
}

TEST_F(GridModelTest, ColumnSumFollowsChanges)
{
    // PRICE sums to 10.5 * 15; QUANT sums as a LongLong to 0+2+4+1+3 = 10; an unbound column sums
    // to 0.
    model.setColumns({col("PRICE"), col("QUANT"), col("GONE")});
    EXPECT_DOUBLE_EQ(model.columnSum(0).toDouble(), 10.5 * 15);
    EXPECT_EQ(model.columnSum(1).metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(model.columnSum(1).toLongLong(), 0 + 2 + 4 + 1 + 3);
    EXPECT_EQ(model.columnSum(2).toInt(), 0);
    // Raising QUANT in row 0 from 0 to 100 gives 10 + 100 = 110, so the sum follows the source
    // rather than a value kept from before.
    source->setData(source->index(0, 2), 100);
    EXPECT_EQ(model.columnSum(1).toLongLong(), 110);
}

}

namespace {

// An exact decimal of a dataset model: its own type, convertible to double.
struct Exact
{
    qint64 cents = 0;
    double toDouble() const { return cents / 100.0; }
};

}

// Lets QVariant hold Exact values through Qt's meta-type system.
Q_DECLARE_METATYPE(Exact)

namespace {

TEST(GridModelDecimals, ExactDecimalsShowSortAndSumAsNumbers)
{
    // The function-local static registers the converter only once, so repeated runs of the test
    // don't register it again.
    static const bool registered = QMetaType::registerConverter<Exact, double>(&Exact::toDouble);
    ASSERT_TRUE(registered);
    QStandardItemModel source(3, 1);
    // The columns bind to the name that the source header gives under FieldNameRole.
    source.setHeaderData(0, Qt::Horizontal, "PRICE", grid::FieldNameRole);
    const qint64 cents[] = {1050, 99, 123456};
    for (int r = 0; r < 3; ++r)
        source.setData(source.index(r, 0), QVariant::fromValue(Exact{cents[r]}), Qt::EditRole);
    GridModel model;
    model.setSourceModel(&source);
    Column plain = col("PRICE");
    Column money = plain;
    money.displayFormat = "#,##0.00";
    model.setColumns({plain, money});
    // fieldInfo classes the column as a float type because Exact converts to double.
    EXPECT_TRUE(isFloatType(fieldInfo(&source, 0).typeId));
    // Without a format, 1050 hundredths shows as "10,5"; with "#,##0.00", 123456 shows as "1
    // 234,56" using the current locale's group separator.
    EXPECT_EQ(model.index(0, 0).data().toString(), "10,5");
    EXPECT_EQ(model.index(2, 1).data().toString(), "1" + QLocale().groupSeparator() + "234,56");
    EXPECT_EQ(model.index(0, 0).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // 10.50 + 0.99 + 1234.56 = 1246.05.
    EXPECT_DOUBLE_EQ(model.columnSum(0).toDouble(), 1246.05);
    // An ascending sort by the converted values puts 0.99 first and 1234.56 last.
    ASSERT_TRUE(model.sortByColumn(0));
    EXPECT_EQ(model.index(0, 1).data().toString(), "0,99");
    EXPECT_EQ(model.index(2, 1).data().toString(), "1" + QLocale().groupSeparator() + "234,56");
}

}

// A row's own colours and font (the screens' cell parameters, such as the expiry
// colour) win over the column's; other rows keep the column's.
TEST_F(GridModelTest, RowOwnColoursAndFontWinOverTheColumns)
{
    Column name = col("NAME");
    name.font = QFont(QStringLiteral("Liberation Sans"), 11);
    // The column colour is read with blue in the high byte, so 0x800000 becomes QColor(0, 0, 128),
    // as the row 1 case expects.
    name.fontColor = 0x800000; // Windows BGR: dark blue
    model.setColumns({name});
    QFont bold(QStringLiteral("Liberation Sans"), 11);
    bold.setBold(true);
    // Only source row 0 gets its own foreground, font and background.
    source->setData(source->index(0, 0), QColor(Qt::red), Qt::ForegroundRole);
    source->setData(source->index(0, 0), bold, Qt::FontRole);
    source->setData(source->index(0, 0), QColor(Qt::yellow), Qt::BackgroundRole);

    // Each case names a row, a role and the expected value; row 1 has no values of its own, so it
    // shows the column's colour and font.
    const struct
    {
        int row;
        int role;
        QVariant expected;
    } cases[] = {
        {0, Qt::ForegroundRole, QColor(Qt::red)},   {0, Qt::FontRole, bold},       {0, Qt::BackgroundRole, QColor(Qt::yellow)},
        {1, Qt::ForegroundRole, QColor(0, 0, 128)}, {1, Qt::FontRole, *name.font},
    };
    for (const auto &c : cases)
        EXPECT_EQ(model.index(c.row, 0).data(c.role), c.expected) << c.row << " " << c.role;
}
