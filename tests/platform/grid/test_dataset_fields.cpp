/*
 * Checks what DatasetModel tells the grid about a dataset's fields through the grid helpers. It
 * covers the metatype and display width of each column even with no rows, and captions that change
 * only the title. It also covers types refreshed when another select is opened, and FieldColumns
 * finding names the same way findField does.
 */
#include "tests/support/dbtest/TestDatabase.h"
#include "platform/db/Dataset.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Decimal.h"
#include "platform/db/Transaction.h"
#include "platform/grid/FieldInfo.h"
#include <gtest/gtest.h>

namespace {

// Members are built in declaration order: the database, then a transaction on its attachment, the
// dataset on both, and the model over the dataset. SetUp creates the table empty and opens the
// select.
class DatasetFields : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.execute("create table GOODS (ID integer, NAME varchar(40), PRICE numeric(15,2), QNT double precision, "
                   "D date, STAMP timestamp, FLAG smallint, BIG bigint, CODE char(13), OK boolean)");
        goods.setSelectSql("select ID, NAME, PRICE, QNT, D, STAMP, FLAG, BIG, CODE, OK from GOODS");
        goods.open();
    }
    dbtest::TestDatabase db;
    fb::Transaction tr{db.attachment()};
    fb::Dataset goods{db.attachment(), tr};
    fb::DatasetModel model{&goods};
};

TEST_F(DatasetFields, AnEmptyDatasetStillKnowsItsFieldTypes)
{
    ASSERT_EQ(model.rowCount(), 0);
    struct Case
    {
        const char *field;
        int typeId;
        int displayWidth;
    };
    // The text columns take their declared lengths, 40 and 13, as widths; the other widths are
    // expected per type.
    const Case cases[] = {
        {"ID", QMetaType::Int, 10},     {"NAME", QMetaType::QString, 40}, {"PRICE", qMetaTypeId<fb::Decimal>(), 10},
        {"QNT", QMetaType::Double, 10}, {"D", QMetaType::QDate, 10},      {"STAMP", QMetaType::QDateTime, 18},
        {"FLAG", QMetaType::Int, 10},   {"BIG", QMetaType::LongLong, 10}, {"CODE", QMetaType::QString, 13},
        {"OK", QMetaType::Bool, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        const int column = grid::findField(&model, c.field);
        ASSERT_GE(column, 0);
        const grid::FieldInfo info = grid::fieldInfo(&model, column);
        EXPECT_EQ(info.name, c.field);
        EXPECT_EQ(info.typeId, c.typeId);
        EXPECT_EQ(info.displayWidth, c.displayWidth);
    }
    // The numeric(15,2) column comes as Decimal, yet it counts as a float type, and the smallint
    // counts as an integer type.
    EXPECT_TRUE(grid::isFloatType(grid::fieldInfo(&model, grid::findField(&model, "PRICE")).typeId));
    EXPECT_TRUE(grid::isIntegerType(grid::fieldInfo(&model, grid::findField(&model, "FLAG")).typeId));
}

TEST_F(DatasetFields, CaptionsChangeTheTitleButNotTheFieldName)
{
    model.setCaption("NAME", QStringLiteral("Наименование"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Наименование"));
    // Lookup is by field name and ignores case; a caption is not a name.
    EXPECT_EQ(grid::findField(&model, "name"), 1);
    EXPECT_EQ(grid::findField(&model, QStringLiteral("Наименование")), -1);
    EXPECT_EQ(grid::fieldNames(&model).value(1), "NAME");
}

TEST_F(DatasetFields, TypesFollowTheLastOpenedSelect)
{
    goods.setSelectSql("select NAME as ID from GOODS");
    goods.open();
    ASSERT_EQ(model.columnCount(), 1);
    EXPECT_EQ(grid::fieldInfo(&model, 0).typeId, QMetaType::QString);
    // The single column is now a string even though it is named ID, and column 1 no longer answers
    // the type role.
    EXPECT_FALSE(model.headerData(1, Qt::Horizontal, grid::FieldTypeRole).isValid());
}

TEST_F(DatasetFields, FieldColumnsFindEachNameAsFindFieldDoes)
{
    goods.setSelectSql(QStringLiteral("select ID, NAME as \"Имя\", PRICE as ID, CODE from GOODS"));
    goods.open();
    model.setCaption("CODE", QStringLiteral("Код"));
    const grid::FieldColumns columns(&model);
    struct Case
    {
        QString name;
        int column;
    };
    // ID appears twice, once as itself and once as PRICE's alias, so PRICE is not found under its
    // own name; case folding covers Cyrillic as well.
    const Case cases[] = {
        {QStringLiteral("ID"), 0}, // the first of a repeated name
        {QStringLiteral("id"), 0},
        {QStringLiteral("Имя"), 1},
        {QStringLiteral("ИМЯ"), 1},
        {QStringLiteral("code"), 3},
        {QStringLiteral("Код"), -1}, // a caption is no field name
        {QString(), -1},
        {QStringLiteral("PRICE"), -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(grid::findField(&model, c.name), c.column);
        EXPECT_EQ(columns.find(c.name), c.column);
    }
    EXPECT_EQ(grid::FieldColumns(nullptr).find(QStringLiteral("ID")), -1);
}

}
