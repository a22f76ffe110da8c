/*
 * Checks that a grid's column layout is saved in TBL_GRID_PARAMS under a workstation name and a
 * grid name, and applied again the next time the grid is shown. Each fixture test gets a fresh
 * copy of the template schema, one transaction, and a designed test form with its grid. storedRows
 * reads the table back in a transaction of its own. loadManagedGrid applies a stored row, or keeps
 * the design when there is no row or the row is damaged, and fills the config menu.
 * saveManagedGrid writes the grid back. The last test runs the same show and hide path through the
 * data module's own connection, keyed by the computer name.
 */
#include <gtest/gtest.h>

#include "tests/data/grid/TestForm.h"
#include "data/db/UData.h"
#include "data/ui/grid/GridLayoutStore.h"
#include "data/ui/grid/GridLayouts.h"
#include "data/ui/grid/UEditTableProperties.h"
#include "platform/sys/ComputerName.h"
#include "data/ui/grid/GridSettings.h"
#include "platform/db/Transaction.h"
#include "tests/support/schema/SchemaDatabase.h"

namespace {

struct GridStoreTest : ::testing::Test
{
    // Members initialise in declaration order, so the database copy exists before tr attaches to
    // it, and form exists before g takes its grid.
    dbtest::TestDatabase db = schematest::templateCopy();
    fb::Transaction tr{db.attachment()};
    GridSettings settings;
    TfrmTestDocs form;
    grid::DataGrid *g = form.DBGridEh1;

    // design() runs before each test so that the grid has its four designed columns before any
    // layout is loaded.
    void SetUp() override { form.design(); }
    // Ordering by ID puts the oldest row at index 0. Each row holds ID, computer name, grid name
    // and XML, in that order.
    QList<QVariantList> storedRows()
    {
        fb::Transaction reader(db.attachment());
        fb::Statement st(db.attachment(), reader, "select ID, COMP_NAME, GRID_NAME, GRID_XML from TBL_GRID_PARAMS order by ID");
        st.execute();
        QList<QVariantList> rows;
        while (st.next())
            rows << QVariantList{st.value(0), st.value(1), st.value(2), st.value(3)};
        return rows;
    }
};

// GRID_NAME is the form's class name and the grid's name joined by an underscore.
TEST_F(GridStoreTest, GridNameJoinsFormClassAndGrid) { EXPECT_EQ(GridLayoutStore::gridName(&form, g), "TfrmTestDocs_DBGridEh1"); }

// With no stored row, LoadGridXML answers an empty string, the grid keeps its four designed
// columns, and the menu still gets its eight actions.
TEST_F(GridStoreTest, FirstShowWithoutRowKeepsTheDesign)
{
    GridLayoutStore store(db.attachment(), tr, "KASSA-1");
    EXPECT_EQ(store.LoadGridXML(&form, g), "");
    grid::loadManagedGrid(store, settings, &form, g, form.mnuConfig);
    EXPECT_EQ(g->columnCount(), 4);
    EXPECT_EQ(form.mnuConfig->actions().size(), 8);
}

// A second save for the same workstation rewrites the row with the same ID instead of adding one.
// A second workstation name gets a row of its own, so the count goes from 1 to 2.
TEST_F(GridStoreTest, SecondSaveReplacesTheRowAndEachWorkstationHasItsOwn)
{
    GridLayoutStore store(db.attachment(), tr, "KASSA-1");
    grid::loadManagedGrid(store, settings, &form, g, form.mnuConfig);
    grid::saveManagedGrid(store, settings, &form, g);
    auto rows = storedRows();
    ASSERT_EQ(rows.size(), 1);
    const QVariant firstId = rows[0][0];
    EXPECT_EQ(rows[0][1].toString(), "KASSA-1");
    EXPECT_EQ(rows[0][2].toString(), "TfrmTestDocs_DBGridEh1");
    EXPECT_TRUE(rows[0][3].toString().contains("<Заголовок>Поставщик|Название</Заголовок>"));

    g->setColumnWidth(2, 222);
    g->setColumnVisible(0, false);
    grid::saveManagedGrid(store, settings, &form, g);
    rows = storedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0], firstId);
    EXPECT_TRUE(rows[0][3].toString().contains("<Ширина>222</Ширина>"));

    GridLayoutStore other(db.attachment(), tr, "KASSA-2");
    EXPECT_EQ(other.LoadGridXML(&form, g), "");
    other.SaveGridXML(&form, g, settings);
    EXPECT_EQ(storedRows().size(), 2);

    // The next show applies the stored layout.
    TfrmTestDocs again;
    // A fresh form starts from the design, so width 222 and a hidden column 0 can only come from
    // the stored row.
    again.design();
    grid::loadManagedGrid(store, settings, &again, again.DBGridEh1, again.mnuConfig);
    EXPECT_EQ(again.DBGridEh1->columnWidth(2), 222);
    EXPECT_FALSE(again.DBGridEh1->isColumnVisible(0));
}

// Column 0 takes only one of the two stored button entries. The next save writes only what the
// grid holds, so the other entry leaves the XML.
TEST_F(GridStoreTest, DroppedActionIsNotStoredAgain)
{
    GridLayoutStore store(db.attachment(), tr, "KASSA-1");
    db.execute("insert into TBL_GRID_PARAMS (COMP_NAME, GRID_NAME, GRID_XML) values ('KASSA-1', 'TfrmTestDocs_DBGridEh1',"
               " '<DBGridEh1><Column_0><Наименование_поля>SUMMA</Наименование_поля><Доп_Кнопки><actPrint/>"
               "<actOldReport/></Доп_Кнопки></Column_0></DBGridEh1>')");
    grid::loadManagedGrid(store, settings, &form, g, form.mnuConfig);
    ASSERT_EQ(g->column(0).buttons.size(), 1);
    grid::saveManagedGrid(store, settings, &form, g);
    const QString xml = storedRows()[0][3].toString();
    EXPECT_TRUE(xml.contains("<actPrint/>"));
    EXPECT_FALSE(xml.contains("actOldReport"));
}

// The stored XML breaks off inside an element. Loading falls back to the design: four columns,
// with column 2 at its designed width of 150.
TEST_F(GridStoreTest, DamagedStoredLayoutShowsTheDesign)
{
    GridLayoutStore store(db.attachment(), tr, "KASSA-1");
    db.execute("insert into TBL_GRID_PARAMS (COMP_NAME, GRID_NAME, GRID_XML) values ('KASSA-1', 'TfrmTestDocs_DBGridEh1',"
               " '<DBGridEh1><Column_0><Ширина>10')");
    grid::loadManagedGrid(store, settings, &form, g, form.mnuConfig);
    EXPECT_EQ(g->columnCount(), 4);
    EXPECT_EQ(g->columnWidth(2), 150);
}

}

namespace {

// Points the data module at the test database file, using the default parameters with the password
// cleared.
class SchemaConnection final : public IConnectionSettings
{
public:
    explicit SchemaConnection(QString path) : path_(std::move(path)) {}
    ConnectionParams connectionParams() override
    {
        ConnectionParams p = defaultConnectionParams({});
        p.dbName = path_;
        p.password.clear();
        return p;
    }

private:
    QString path_;
};

// The test attachment disconnects first so the data module opens the file itself. The form lives
// in an inner block, so it is destroyed before closeDB, and the table is read only after the test
// attachment reconnects.
TEST(GridLayoutsOfTheDataModule, ScreenShowAndHideGoThroughMdData)
{
    dbtest::TestDatabase db = schematest::templateCopy();
    db.attachment().disconnect();
    SchemaConnection connection(db.path());
    TmdData data(connection);
    data.openDB();
    TfrmEditTableProperties editor;
    {
        TfrmTestDocs form;
        form.design();
        grid::showLayout(&form, form.DBGridEh1, form.mnuConfig);
        EXPECT_EQ(form.mnuConfig->actions().size(), 8);
        form.DBGridEh1->setColumnWidth(0, 123);
        grid::hideLayout(&form, form.DBGridEh1);
    }
    // The key is read while the module is still open. The single stored row must carry exactly
    // this name.
    const QString key = sys::computerName();
    data.closeDB();
    db.attachment().connect(db.options());
    const auto rows = db.rows("select COMP_NAME, GRID_NAME, GRID_XML from TBL_GRID_PARAMS");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString(), key);
    EXPECT_EQ(rows[0][1].toString(), "TfrmTestDocs_DBGridEh1");
    EXPECT_TRUE(rows[0][2].toString().contains("<Ширина>123</Ширина>"));
}

}
