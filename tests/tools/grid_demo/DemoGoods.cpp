/*
 * Builds the demo database for the grid tools. createProgramSchema runs the program's creation
 * script and then its upgrade, in one committed transaction. createDemoGoods creates DEMO_GOODS
 * and fills it with rows computed from the row index, all inserted in one transaction.
 * kDemoGoodsSelect reads the rows back ordered by ID, so an unsorted list shows them in insertion
 * order.
 */
#include "tests/tools/grid_demo/DemoGoods.h"

#include <QDate>

#include "platform/db/Decimal.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "data/db/SchemaBuilder.h"

const char *const kDemoGoodsSelect = "select ID, NAME, MAKER, PRICE, QUANT, IS_VITAL, EXPIRES from DEMO_GOODS order by ID";

void createProgramSchema(fb::Attachment &db)
{
    fb::Transaction tr(db);
    SchemaBuilder builder(db, tr, {});
    builder.runCreationScript();
    builder.upgrade();
    tr.commit();
}

void createDemoGoods(fb::Attachment &db, int rows)
{
    const QStringList ddl = {"create table DEMO_GOODS (ID integer not null primary key, NAME varchar(80), MAKER varchar(60),"
                             " PRICE numeric(15,2), QUANT numeric(15,4), IS_VITAL smallint, EXPIRES date)"};
    // Each DDL statement is committed in its own transaction, so the table exists before the
    // insert below is prepared against it.
    for (const QString &sql : ddl) {
        fb::Transaction tr(db);
        fb::Statement st(db, tr, sql, fb::Statement::Parameters::None);
        st.execute();
        tr.commit();
    }
    const char *names[] = {"Анальгин таб. 500мг №10", "Аспирин Кардио таб. №28",   "Бинт стерильный 7х14",   "Валидол таб. №10",
                           "Йод р-р 5% 10мл",         "Корвалол капли 25мл",       "Нурофен таб. 200мг №10", "Парацетамол таб. 500мг №10",
                           "Цитрамон П таб. №20",     "Эссенциале форте капс. №30"};
    const char *makers[] = {"Фармстандарт", "Байер", "Нижфарм", "Татхимфарм", "Озон"};
    fb::Transaction tr(db);
    fb::Statement insert(db, tr,
                         "insert into DEMO_GOODS (ID, NAME, MAKER, PRICE, QUANT, IS_VITAL, EXPIRES)"
                         " values (:ID, :NAME, :MAKER, :PRICE, :QUANT, :IS_VITAL, :EXPIRES)");
    for (int r = 0; r < rows; ++r) {
        insert.setParam("ID", r + 1);
        // Names step by 7 modulo 10, so row 1 takes names[7] and rows 0 to 9 get ten different
        // names. From row 10 on, the row index is appended, which keeps every name distinct.
        insert.setParam("NAME", QString::fromUtf8(names[(r * 7) % 10]) + (r >= 10 ? QString(" (%1)").arg(r) : QString()));
        insert.setParam("MAKER", QString::fromUtf8(makers[r % 5]));
        // Row 1 gives 1000 + 3791 = 4791 at scale 2, that is 47.91. Prices stay between 10.00 and
        // 2509.99.
        insert.setParam("PRICE", QVariant::fromValue(fb::Decimal(1000 + (r * 3791) % 250000, 2)));
        // Row 1 gives 17 × 5000 = 85000 at scale 4, that is 8.5.
        insert.setParam("QUANT", QVariant::fromValue(fb::Decimal(((r * 17) % 40) * 5000, 4)));
        insert.setParam("IS_VITAL", r % 3 == 0 ? 1 : 0);
        insert.setParam("EXPIRES", QDate(2025, 1, 1).addDays((r * 37) % 900));
        insert.execute();
    }
    tr.commit();
}
