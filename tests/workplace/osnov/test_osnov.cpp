/*
 * Tests the form that edits the rows of TBL_TYPES_PAY. The fixture creates the table and its
 * sequence, seeds two rows and opens the form on the fixture's transaction tr. Tests edit through
 * the grid's model and then read the table from a separate transaction, so only what the form has
 * committed counts. A recording message fake collects every message the form shows, which lets
 * tests check both errors and silence.
 */
#include "workplace/osnov/UFormOsnov.h"

#include "tests/support/dbtest/TestDatabase.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/RecordingMessageService.h"

#include <QAbstractItemModel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class Osnov : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The sequence restarts at 2 to sit past the two seeded ids, and the new-row test expects
        // the next id taken from it to be 3.
        db.execute({
            "create table TBL_TYPES_PAY (ID integer not null primary key, NAME_PAY varchar(30), "
            "USE_KKM integer default 0)",
            "create sequence GEN_TBL_TYPES_PAY_ID",
            "alter sequence GEN_TBL_TYPES_PAY_ID restart with 2",
        });
        db.execute({"insert into TBL_TYPES_PAY (ID, NAME_PAY, USE_KKM) values (1, 'Наличными', 1)",
                    "insert into TBL_TYPES_PAY (ID, NAME_PAY, USE_KKM) values (2, 'Кредитной картой', 1)"});
        // The form works on tr, while committedRows reads through its own transaction, so changes
        // the form only writes without committing stay invisible to the checks.
        form = std::make_unique<TfrmOsnov>(db.attachment(), tr);
        form->openList();
    }

    // The table as another transaction sees it: "ID NAME USE_KKM" per row.
    QStringList committedRows()
    {
        // A separate reader transaction sees only committed data, which is what the "committed at
        // once" tests depend on.
        fb::Transaction reader(db.attachment());
        fb::Statement select(db.attachment(), reader, "select ID, NAME_PAY, USE_KKM from TBL_TYPES_PAY order by ID");
        select.execute();
        QStringList rows;
        while (select.next())
            rows << QStringLiteral("%1 %2 %3").arg(select.value(0).toInt()).arg(select.value(1).toString()).arg(select.value(2).toInt());
        return rows;
    }
    // Column 0 of this model holds the id and column 1 holds the name, matching the grid titles
    // checked in the first test.
    QAbstractItemModel *model() const { return form->DBGridEh1->model(); }
    // Writes the name through setData, as an edit in the grid would, so the form's own
    // save-on-edit path runs.
    void typeName(int row, const QString &name) { model()->setData(model()->index(row, 1), name); }

    dbtest::TestDatabase db;
    // Built from db.attachment(), so db must be declared before it; members are constructed in
    // declaration order.
    fb::Transaction tr{db.attachment()};
    // Declared after tr, so it is destroyed before the transaction it was given.
    std::unique_ptr<TfrmOsnov> form;
    ui::ScopedMessageFake messages;
};

TEST_F(Osnov, ListsTypesByIdWithTheirTitles)
{
    ASSERT_EQ(model()->rowCount(), 2);
    EXPECT_EQ(model()->index(1, 1).data().toString(), QStringLiteral("Кредитной картой"));
    EXPECT_EQ(form->DBGridEh1->column(0).title, QStringLiteral("Код"));
    EXPECT_EQ(form->DBGridEh1->column(1).title, QStringLiteral("Наименование основания"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Основания расходов"));
}

// A new row only takes the next id. It reaches the table once it has a name, with USE_KKM
// defaulting to 0, and a later rename updates that same row.
TEST_F(Osnov, NewRowTakesTheNextIdAndIsStoredAsBasisOnceNamed)
{
    form->addRow();
    ASSERT_EQ(model()->rowCount(), 3);
    EXPECT_EQ(model()->index(2, 0).data().toInt(), 3);
    EXPECT_EQ(committedRows().size(), 2) << "nothing stored before the row has a name";
    typeName(2, "Списание");
    EXPECT_EQ(committedRows(), (QStringList{"1 Наличными 1", "2 Кредитной картой 1", "3 Списание 0"}));
    typeName(2, "Списание брака");
    EXPECT_EQ(committedRows().last(), QStringLiteral("3 Списание брака 0"));
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(Osnov, RenameAndDeleteAreCommittedAtOnce)
{
    typeName(0, "Наличные");
    // deleteCurrentRow acts on the grid's current row, so row 1 is selected first.
    form->DBGridEh1->setCurrentRow(1);
    form->deleteCurrentRow();
    EXPECT_EQ(committedRows(), QStringList{"1 Наличные 1"});
    EXPECT_EQ(model()->rowCount(), 1);
}

TEST_F(Osnov, DatabaseErrorIsShownAndNothingStored)
{
    // 31 characters exceed the varchar(30) column, so the database rejects the update. The form
    // must show exactly one error and leave row 1 as it was seeded.
    typeName(0, QString(31, QChar(u'я')));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].icon, ui::Icon::Error);
    EXPECT_EQ(committedRows().first(), QStringLiteral("1 Наличными 1"));
}

TEST_F(Osnov, ReadOnlyWithoutTheRightToChangeSettings)
{
    // In read-only mode both buttons are disabled, and direct add, edit and delete calls must
    // still leave the committed rows unchanged.
    form->setReadOnly(true);
    EXPECT_FALSE(form->findChild<QPushButton *>("btnAdd")->isEnabled());
    EXPECT_FALSE(form->findChild<QPushButton *>("btnDelete")->isEnabled());
    form->addRow();
    typeName(0, "Другое");
    form->DBGridEh1->setCurrentRow(1);
    form->deleteCurrentRow();
    EXPECT_EQ(committedRows(), (QStringList{"1 Наличными 1", "2 Кредитной картой 1"}));
}

}
