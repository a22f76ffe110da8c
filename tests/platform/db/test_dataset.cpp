/*
 * Tests SqlTemplate expansion and the Dataset and DatasetModel pair on a GOODS table. A Dataset
 * holds a select template with switchable conditions plus insert, update, delete and refresh
 * statements. It reads rows into memory, writes each change through its statements and refreshes
 * the row from the database. DatasetModel wraps a dataset as a Qt item model, turning opens,
 * inserts and changes into the usual signals and showing numbers with a comma. The fixture's
 * trigger fills ID from a sequence and sets STAMP to 1, so tests can tell refreshed rows from
 * cached ones.
 */
#include "tests/support/dbtest/TestDatabase.h"
#include "platform/db/Dataset.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Decimal.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace fb;

TEST(SqlTemplate, ConditionsAndMacros)
{
    SqlTemplate sql("select * from T @WHERE@ /* @NOT@ */ @ORDER@");
    // Conditions start disabled unless the third argument is true, so only POSITIVE is on here.
    sql.addCondition("BY_NAME", "NAME like :MASK");
    sql.addCondition("POSITIVE", "QNT > 0", true);
    sql.setMacro("ORDER", "order by NAME");
    // @WHERE@ becomes "where" plus each enabled condition in parentheses, while @NOT@ inside the
    // comment is left unexpanded.
    EXPECT_EQ(sql.expand(), "select * from T where (QNT > 0) /* @NOT@ */ order by NAME");
    // Condition names match in any case; enabled conditions are joined with "and" in the order
    // they were added.
    sql.setConditionEnabled("by_name", true);
    EXPECT_EQ(sql.expand(), "select * from T where (NAME like :MASK) and (QNT > 0) /* @NOT@ */ order by NAME");
    sql.disableConditions();
    // With no condition enabled, @WHERE@ expands to nothing and leaves its two neighbouring
    // spaces.
    EXPECT_EQ(sql.expand(), "select * from T  /* @NOT@ */ order by NAME");
    EXPECT_THROW(sql.setConditionEnabled("NONE", true), Error);

    SqlTemplate more("select * from T where A = 1 @AND@ and B = '@x@'");
    more.addCondition("C", "C = 2", true);
    // @AND@ appends conditions to an existing where with a leading "and"; '@x@' inside quotes
    // stays as it is.
    EXPECT_EQ(more.expand(), "select * from T where A = 1 and (C = 2) and B = '@x@'");
    SqlTemplate unknown("select @MISSING@ from T");
    // A macro without a value is an error at expand, not at construction.
    EXPECT_THROW(unknown.expand(), Error);
}

class Datasets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The trigger gives the three rows IDs 1 to 3 and STAMP 1.
        db.execute({"create table GOODS (ID integer not null primary key, NAME varchar(40), PRICE numeric(15,2), "
                    "D date, STAMP integer default 0)",
                    "create sequence GEN_GOODS",
                    "create trigger GOODS_BI for GOODS before insert as begin "
                    "if (new.ID is null) then new.ID = next value for GEN_GOODS; new.STAMP = 1; end",
                    "insert into GOODS (NAME, PRICE) values ('Анальгин', 12.50)", "insert into GOODS (NAME, PRICE) values ('Аспирин', 4.35)",
                    "insert into GOODS (NAME, PRICE) values ('Ёршик', 0.29)"});
        goods.setSelectSql("select ID, NAME, PRICE, D, STAMP from GOODS @WHERE@ order by ID");
        goods.select().addCondition("BY_NAME", "lower(NAME) like :MASK");
        // The insert returns the new ID. The update raises STAMP, so a refresh shows that a write
        // happened. OLD_ID is the row's key before the change.
        goods.setInsertSql("insert into GOODS (NAME, PRICE) values (:NAME, :PRICE) returning ID");
        goods.setUpdateSql("update GOODS set NAME = :NAME, PRICE = :PRICE, STAMP = STAMP + 1 where ID = :OLD_ID");
        goods.setDeleteSql("delete from GOODS where ID = :OLD_ID");
        goods.setRefreshSql("select ID, NAME, PRICE, D, STAMP from GOODS where ID = :ID");
        // With autocommit, each write is committed, so committed() in another transaction sees it.
        goods.setAutoCommit(true);
    }
    // Reads in a fresh transaction on the same attachment, so the result reflects committed data
    // rather than tr's open work.
    QVariant committed(const QString &sql)
    {
        Transaction other(db.attachment());
        Statement st(db.attachment(), other, sql);
        return st.executeScalar();
    }
    dbtest::TestDatabase db;
    Transaction tr{db.attachment()};
    Dataset goods{db.attachment(), tr};
};

TEST_F(Datasets, OpensWithConditionsSwitchedByName)
{
    goods.open();
    EXPECT_EQ(goods.rowCount(), 3);
    EXPECT_EQ(goods.fieldNames(), QStringList({"ID", "NAME", "PRICE", "D", "STAMP"}));
    EXPECT_EQ(goods.value(2, "NAME").toString(), "Ёршик");
    // Field names match in any case, and a NUMERIC column comes back as Decimal: 4.35 is value 435
    // at scale 2.
    EXPECT_EQ(goods.value(1, "price").value<Decimal>(), Decimal(435, 2));
    EXPECT_EQ(goods.find("NAME", "Аспирин"), 1);

    goods.select().setConditionEnabled("BY_NAME", true);
    // lower(NAME) like "%ёр%" matches only Ёршик, the row with ID 3.
    goods.setParam("MASK", "%ёр%");
    goods.open();
    ASSERT_EQ(goods.rowCount(), 1);
    EXPECT_EQ(goods.value(0, "ID").toInt(), 3);
    goods.setParam("MASK", "%' or 1=1 --"); // user text stays a value
    // reopen runs the select again with the new value bound as a parameter; the quote and dashes
    // are then part of the pattern and match no name.
    goods.reopen();
    EXPECT_EQ(goods.rowCount(), 0);
}

TEST_F(Datasets, WritesRowsThroughTheirStatements)
{
    goods.open();
    // The price is given as text with a comma; the new row is appended at index 3.
    const int added = goods.appendRow({{"NAME", "Бинт"}, {"PRICE", "15,00"}});
    EXPECT_EQ(added, 3);
    EXPECT_EQ(goods.value(added, "ID").toInt(), 4);    // from RETURNING
    EXPECT_EQ(goods.value(added, "STAMP").toInt(), 1); // from the refresh
    EXPECT_EQ(committed("select NAME from GOODS where ID = 4").toString(), "Бинт");

    goods.updateRow(0, {{"NAME", "Анальгин-Ультра"}});
    EXPECT_EQ(goods.value(0, "NAME").toString(), "Анальгин-Ультра");
    EXPECT_EQ(goods.value(0, "PRICE").value<Decimal>(), Decimal(1250, 2)); // unchanged fields kept
    EXPECT_EQ(goods.value(0, "STAMP").toInt(), 2);
    EXPECT_EQ(committed("select NAME from GOODS where ID = 1").toString(), "Анальгин-Ультра");

    // deleteRow removes the row from the database and from memory: four rows minus one leave
    // three.
    goods.deleteRow(1);
    EXPECT_EQ(goods.rowCount(), 3);
    EXPECT_EQ(committed("select count(*) from GOODS where ID = 2").toInt(), 0);
    // An index past the end or an unknown field name throws.
    EXPECT_THROW(goods.updateRow(10, {{"NAME", "x"}}), Error);
    EXPECT_THROW(goods.updateRow(0, {{"NO_FIELD", "x"}}), Error);
}

TEST_F(Datasets, RefusedWriteLeavesTheRow)
{
    goods.open();
    // Fifty characters overflow varchar(40), so the engine refuses the write and the cached name
    // stays as it was.
    EXPECT_THROW(goods.updateRow(0, {{"NAME", QString(50, u'я')}}), Error);
    EXPECT_EQ(goods.value(0, "NAME").toString(), "Анальгин");
}

// Written column by column, a change sets only what it names: a price another
// attachment stored meanwhile stays, a price given is written as given.
TEST_F(Datasets, ColumnWiseWritesLeaveTheOtherColumnsAsStored)
{
    // Only NAME, PRICE and D may be written; the last argument is the where clause, which uses
    // OLD_ID for the original key.
    goods.setUpdateColumns("GOODS", {"NAME", "PRICE", "D"}, "ID = :OLD_ID");
    DatasetModel model(&goods);
    goods.open();
    Attachment other(dbtest::client());
    other.connect(db.options());
    {
        // Another attachment commits a new price while the dataset still caches 12.50.
        Transaction tr2(other);
        Statement price(other, tr2, "update GOODS set PRICE = 99 where ID = 1");
        price.execute();
        tr2.commit();
    }
    goods.updateRow(0, {{"name", "Анальгин-Ультра"}});
    // Changing NAME alone keeps the 99.00 stored elsewhere, and the refresh after the write brings
    // that price into the cache.
    EXPECT_EQ(committed("select NAME || '/' || PRICE from GOODS where ID = 1").toString(), "Анальгин-Ультра/99.00");
    EXPECT_EQ(goods.value(0, "PRICE").value<Decimal>(), Decimal(9900, 2)); // refreshed
    // PRICE, given as text with a comma, and D are both written as given.
    goods.updateRow(0, {{"PRICE", "5,00"}, {"D", QDate(2026, 3, 1)}});
    EXPECT_EQ(committed("select PRICE || '/' || D from GOODS where ID = 1").toString(), "5.00/2026-03-01");

    // A field outside the columns is neither written nor editable.
    EXPECT_THROW(goods.updateRow(0, {{"STAMP", 7}}), Error);
    // STAMP is still the trigger's 1: the column-wise updates never set it, and the refused change
    // wrote nothing.
    EXPECT_EQ(goods.value(0, "STAMP").toInt(), 1);
    // The model marks fields outside the update columns as read-only.
    EXPECT_FALSE(model.flags(model.index(0, model.column("STAMP"))) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.index(0, model.column("NAME"))) & Qt::ItemIsEditable);
    EXPECT_THROW(goods.updateRow(0, {{"NO_FIELD", "x"}}), Error);
    other.disconnect();
}

TEST_F(Datasets, RefreshDropsARowDeletedElsewhere)
{
    goods.open();
    db.execute("delete from GOODS where ID = 2");
    // refreshRow finds the row gone from the database and drops it, so the former row 2 moves to
    // index 1.
    goods.refreshRow(1);
    EXPECT_EQ(goods.rowCount(), 2);
    EXPECT_EQ(goods.value(1, "ID").toInt(), 3);
}

// Rows a statement of the caller's read: the dataset's fields by name, the others
// ignored, nothing written; the model hears of them as of its own writes.
TEST_F(Datasets, TakesRowsReadByAnotherStatement)
{
    goods.open();
    DatasetModel model(&goods);
    int inserted = 0, changed = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++changed; });
    // Adds the row with ID 4 that read picks up below.
    db.execute("insert into GOODS (NAME, PRICE) values ('Бинт', 7.10)");
    Statement read(db.attachment(), tr, "select ID, NAME, 'extra' as OTHER, PRICE from GOODS where ID in (2, 4) order by ID");
    read.execute();
    ASSERT_TRUE(read.next());
    db.execute("update GOODS set NAME = 'Цитрамон' where ID = 2");
    // assignRead copies the statement's current row, fetched before the update, so row 1 keeps
    // Аспирин although the database now holds Цитрамон.
    goods.assignRead(1, read); // as read before the update
    ASSERT_TRUE(read.next());
    // appendRead adds the current row of read at the end and returns its index.
    const int row = goods.appendRead(read);
    read.close();
    EXPECT_EQ(row, 3);
    EXPECT_EQ(goods.rowCount(), 4);
    EXPECT_EQ(goods.value(1, "NAME").toString(), "Аспирин");
    EXPECT_EQ(goods.value(3, "ID").toInt(), 4);
    EXPECT_EQ(goods.value(3, "NAME").toString(), "Бинт");
    EXPECT_EQ(goods.value(3, "PRICE").value<Decimal>().toString(), "7.10");
    // A field the statement lacks, such as STAMP, is null; a column the dataset lacks, such as
    // OTHER, is dropped.
    EXPECT_TRUE(goods.value(3, "STAMP").isNull());
    EXPECT_EQ(goods.fieldIndex("OTHER"), -1);
    EXPECT_EQ(goods.fieldIndex("name"), 1);
    // Each call is signalled once. The database count of 4 comes from the direct insert alone, so
    // neither call wrote anything.
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(committed("select count(*) from GOODS").toInt(), 4);
}

TEST_F(Datasets, ModelShowsAndEditsTheRows)
{
    DatasetModel model(&goods);
    model.setCaption("NAME", "Наименование");
    // ID is read-only in the model, so column 0 cannot be edited while NAME can.
    model.setReadOnly("ID");
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    goods.open();
    // Opening resets the model exactly once.
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 5);
    EXPECT_EQ(model.column("PRICE"), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Наименование");
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "PRICE");
    // The display role shows a comma separator, while the edit role gives the Decimal itself.
    EXPECT_EQ(model.data(model.index(1, 2)).toString(), "4,35");
    EXPECT_EQ(model.data(model.index(1, 2), Qt::EditRole).value<Decimal>(), Decimal(435, 2));
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // setData writes through the dataset and commits; the stored value reads back with a dot.
    EXPECT_TRUE(model.setData(model.index(2, 2), "1,10"));
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(model.data(model.index(2, 2)).toString(), "1,10");
    EXPECT_EQ(committed("select PRICE from GOODS where ID = 3").toString(), "1.10");

    QSignalSpy failed(&model, &DatasetModel::writeFailed);
    // Text that is not a number makes setData fail and emit writeFailed once.
    EXPECT_FALSE(model.setData(model.index(2, 2), "не число"));
    EXPECT_EQ(failed.count(), 1);

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // A row appended through the dataset directly still reaches the model as rowsInserted.
    goods.appendRow({{"NAME", "Вата"}});
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(model.rowCount(), 4);
}

TEST(DatasetModel, DisplayTexts)
{
    // Decimals and doubles show a comma separator and no digit grouping, dates use dots, and a
    // null variant gives empty text.
    EXPECT_EQ(DatasetModel::displayText(QVariant::fromValue(Decimal(-5, 2))), "-0,05");
    EXPECT_EQ(DatasetModel::displayText(QDate(2026, 3, 1)), "01.03.2026");
    EXPECT_EQ(DatasetModel::displayText(QVariant()), "");
    EXPECT_EQ(DatasetModel::displayText(1234567.5), "1234567,5");
}
