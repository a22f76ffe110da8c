/*
 * Runs SettingsStore over ProgParamsTable on a copy of the schema database. It checks reads,
 * writes, the length limit, protected passwords, characters outside Windows-1251, and the fallback
 * to regparams.xml once the attachment is gone. The fixture's column helper reads VALUE_PARAM
 * straight from TBL_PROG_PARAMS in its own transaction, so each test sees what was really stored.
 * The last test checks that a ProgParamsTable::Snapshot answers reads from one load of the table
 * while its writes still reach the database.
 */
#include "data/settings/ProgParamsTable.h"
#include "data/settings/SettingsStore.h"
#include "platform/db/Transaction.h"
#include "tests/support/dbtest/TestDatabase.h"
#include "tests/support/schema/SchemaDatabase.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
struct TableBackedStore : ::testing::Test
{
    dbtest::TestDatabase db = schematest::templateCopy();
    QTemporaryDir dir;

    // Section and key are compared exactly as given, so callers pass the underscored key form the
    // store writes.
    QVariant column(const QString &section, const QString &key)
    {
        fb::Transaction tr(db.attachment());
        fb::Statement st(db.attachment(), tr, "select VALUE_PARAM from TBL_PROG_PARAMS where ITEM_NAME = :S and PARAM_NAME = :K");
        st.setParam("S", section);
        st.setParam("K", key);
        return st.executeScalar();
    }
};
}

TEST_F(TableBackedStore, SourcesAndWritesThroughTheRealTable)
{
    db.execute({"insert into TBL_PROG_PARAMS (ITEM_NAME, PARAM_NAME, VALUE_PARAM) values ('Params', 'A', '')",
                "insert into TBL_PROG_PARAMS (ITEM_NAME, PARAM_NAME, VALUE_PARAM) values ('Params', 'N', null)"});
    {
        // The braces close the file, which flushes it, before the store reads it.
        QFile f(dir.path() + "/regparams.xml");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A and N also exist in the table, while B exists only here.
        f.write("<?xml version=\"1.0\" encoding=\"Windows-1251\" ?><Davuvezaduz><Params><A>5</A><N>6</N><B>7</B></Params></Davuvezaduz>");
    }
    fb::Transaction tr(db.attachment());
    ProgParamsTable table(db.attachment(), tr);
    SettingsStore store({dir.path(), kDeskSettingsRoot, "PC1", {}, &table});
    // An empty string and a NULL in the table both answer as empty while connected, hiding the
    // document's 5 and 6.
    EXPECT_EQ(store.GetParam("Params", "A", "def"), "");
    EXPECT_EQ(store.GetParam("Params", "N", "def"), "");
    EXPECT_EQ(store.GetParam("Params", "B", "def"), "7");

    ASSERT_TRUE(store.SetParam("Check", QStringLiteral("Тип оплаты 1"), QStringLiteral("Наличные")));
    // A second write replaces the first value under the underscored key.
    ASSERT_TRUE(store.SetParam("Check", QStringLiteral("Тип оплаты 1"), QStringLiteral("Карта")));
    EXPECT_EQ(column("Check", QStringLiteral("Тип_оплаты_1")).toString(), QStringLiteral("Карта"));

    // The refused write leaves the stored empty string as it was.
    EXPECT_FALSE(store.SetParam("Params", "A", QString(200, 'x')));
    EXPECT_EQ(column("Params", "A").toString(), "");

    ASSERT_TRUE(store.SetParam("DBParams_PC1", "DBPassword", "masterkey"));
    const QString stored = column("DBParams_PC1", "DBPassword").toString();
    // The password is stored in a protected form with this prefix, within 150 characters, and
    // GetParam still returns it as typed.
    EXPECT_TRUE(stored.startsWith("kvsb1:"));
    EXPECT_LE(stored.size(), 150);
    EXPECT_EQ(store.GetParam("DBParams_PC1", "DBPassword", "def"), "masterkey");

    // Without the attachment every read goes to the document: A gives the 5 written at the start,
    // and the password, which SetParam also wrote there, still reads back as typed.
    db.attachment().disconnect();
    EXPECT_EQ(store.GetParam("Params", "A", "def"), "5");
    EXPECT_EQ(store.GetParam("DBParams_PC1", "DBPassword", "def"), "masterkey");
}

TEST(TableBackedStoreWithoutTable, StatementErrorsFallToTheDocument)
{
    // A bare database has no TBL_PROG_PARAMS, so every table statement fails; the write still
    // succeeds through the document, and the read falls back to it.
    dbtest::TestDatabase db;
    QTemporaryDir dir;
    fb::Transaction tr(db.attachment());
    ProgParamsTable table(db.attachment(), tr);
    SettingsStore store({dir.path(), kDeskSettingsRoot, "PC1", {}, &table});
    EXPECT_TRUE(store.SetParam("Params", "A", "1"));
    EXPECT_EQ(store.GetParam("Params", "A", "def"), "1");
}

// The limit is on the value as typed; the protected form of a long password
// and a long folder path fit the widened column.
TEST_F(TableBackedStore, LongPasswordsAndPathsFitTheTable)
{
    // The width the schema gives the column (the same statement is a no-op there).
    db.execute(QStringList{"alter table TBL_PROG_PARAMS alter VALUE_PARAM type varchar(1000)"});
    fb::Transaction tr(db.attachment());
    ProgParamsTable table(db.attachment(), tr);
    SettingsStore store({dir.path(), kDeskSettingsRoot, "PC1", {}, &table});
    const QString password = QStringLiteral("пароль").repeated(25); // 150 Cyrillic letters
    const QString proxyPassword = QStringLiteral("щ").repeated(60);
    // The path is 5 + 7 × 20 + 5 = 150 characters.
    const QString folder = "/mnt/" + QStringLiteral("аптека/").repeated(20) + QString(5, QLatin1Char('x'));
    ASSERT_EQ(folder.size(), 150);
    ASSERT_TRUE(store.SetParam("DBParams_PC1", "DBPassword", password)) << store.lastError().toStdString();
    ASSERT_TRUE(store.SetParam("Internet_PC1", QStringLiteral("Пароль пользователя прокси-сервера"), proxyPassword)) << store.lastError().toStdString();
    ASSERT_TRUE(store.SetParam("Params", QStringLiteral("Каталог печатных форм"), folder)) << store.lastError().toStdString();
    // The protected password grows past 150 in the column, so the limit applies to the typed
    // value; the folder path is stored as typed.
    EXPECT_GT(column("DBParams_PC1", "DBPassword").toString().size(), 150);
    EXPECT_EQ(store.GetParam("DBParams_PC1", "DBPassword", "def"), password);
    EXPECT_EQ(store.GetParam("Internet_PC1", QStringLiteral("Пароль пользователя прокси-сервера"), "def"), proxyPassword);
    EXPECT_EQ(column("Params", QStringLiteral("Каталог_печатных_форм")).toString(), folder);

    // 151 characters are refused, and the earlier password stays in force.
    EXPECT_FALSE(store.SetParam("DBParams_PC1", "DBPassword", password + "x"));
    EXPECT_EQ(store.lastError(), QStringLiteral("Значение параметра «DBPassword» раздела «DBParams_PC1» длиннее 150 символов и не сохранено."));
    EXPECT_EQ(store.GetParam("DBParams_PC1", "DBPassword", "def"), password);
}

// What Windows-1251 lacks is kept in the table as the file keeps it: as a
// character reference, never as 0x1A or "?".
TEST_F(TableBackedStore, CharactersOutsideWindows1251StoredAsInTheFile)
{
    fb::Transaction tr(db.attachment());
    ProgParamsTable table(db.attachment(), tr);
    SettingsStore store({dir.path(), kDeskSettingsRoot, "PC1", {}, &table});
    // The check mark is outside Windows-1251 while № and € are not; the reference text typed by
    // the user must come back unchanged.
    const QString value = QStringLiteral("Аптека ✓ № 5 €, literal &#65; stays");
    ASSERT_TRUE(store.SetParam("Params", QStringLiteral("Адрес точки"), value));
    const QString stored = column("Params", QStringLiteral("Адрес_точки")).toString();
    // Only the check mark becomes a numeric reference; the typed reference is stored as it stands.
    EXPECT_EQ(stored, QStringLiteral("Аптека &#10003; № 5 €, literal &#65; stays"));
    EXPECT_FALSE(stored.contains(QChar(0x1A)));
    QFile file(dir.path() + "/regparams.xml");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("&#10003;"));
    // The value reads back as typed both from the table and, after disconnecting, from the
    // document.
    EXPECT_EQ(store.GetParam("Params", QStringLiteral("Адрес точки"), "def"), value);
    db.attachment().disconnect();
    EXPECT_EQ(store.GetParam("Params", QStringLiteral("Адрес точки"), "def"), value);
}

// A snapshot answers as the table does, from one read of every row, and takes its own writes.
TEST_F(TableBackedStore, SnapshotAnswersAsTheTableFromOneRead)
{
    db.execute({"insert into TBL_PROG_PARAMS (ITEM_NAME, PARAM_NAME, VALUE_PARAM) values ('Params', 'A', '1')",
                "insert into TBL_PROG_PARAMS (ITEM_NAME, PARAM_NAME, VALUE_PARAM) values ('Params', 'N', null)"});
    fb::Transaction tr(db.attachment());
    ProgParamsTable table(db.attachment(), tr);
    // Each check runs once row by row and once under a snapshot, and both must answer alike.
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "snapshot" : "row by row");
        std::optional<ProgParamsTable::Snapshot> snapshot;
        // The snapshot lives only to the end of this loop pass; the next pass starts with none.
        if (held)
            snapshot.emplace(table);
        ASSERT_TRUE(table.read("Params", "A").has_value());
        EXPECT_EQ(table.read("Params", "A")->value, std::optional<QString>("1"));
        EXPECT_EQ(table.read("Params ", "A")->value, std::optional<QString>("1")) << "trailing blanks do not count";
        ASSERT_TRUE(table.read("Params", "N").has_value());
        // N exists with a NULL value: the row is there but its value is empty.
        EXPECT_FALSE(table.read("Params", "N")->value.has_value());
        // Keys compare case-sensitively, so a lowercase key finds no row.
        EXPECT_FALSE(table.read("Params", "a").has_value());
        EXPECT_FALSE(table.read("Params", "B").has_value());
    }
    {
        const ProgParamsTable::Snapshot snapshot(table);
        EXPECT_EQ(table.read("Params", "A")->value, std::optional<QString>("1"));
        // The change comes after the snapshot loaded the table, so the snapshot keeps answering 1.
        db.execute(QStringLiteral("update TBL_PROG_PARAMS set VALUE_PARAM = '2' where PARAM_NAME = 'A'"));
        EXPECT_EQ(table.read("Params", "A")->value, std::optional<QString>("1")) << "read once";
        // A write under a snapshot reaches the database and also the snapshot's own answers.
        table.write("Params", "B", "3");
        EXPECT_EQ(table.read("Params", "B")->value, std::optional<QString>("3"));
        EXPECT_EQ(column("Params", "B").toString(), "3");
    }
    // With the snapshot gone, reads go to the table again and see the update.
    EXPECT_EQ(table.read("Params", "A")->value, std::optional<QString>("2"));
}
