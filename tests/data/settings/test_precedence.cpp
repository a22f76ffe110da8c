/*
 * Checks the order in which SettingsStore::GetParam consults its sources: the command line, then
 * the table while it is connected, then the regparams.xml document, then the caller's default.
 * Other tests check how SetParam writes back to the table and the document. Each case builds a
 * fresh MemoryTable and document, writes the document into a temporary folder and builds the store
 * over both, so no state passes between cases.
 */
#include "tests/data/settings/MemoryTable.h"
#include "data/settings/SettingsStore.h"
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {
// This is the database section for PC1, the computer name every store here is built with; command
// line arguments serve it and the plain DBParams section.
const QString kDb = QStringLiteral("DBParams_PC1");

struct Case
{
    const char *name;
    QStringList cmdLine;
    // Fills the table and the document before the document is written to disk.
    std::function<void(MemoryTable &, SettingsDocument &)> setup;
    bool connected;
    QString section, key, defaultValue, expected;
};

// Writes the document of a case as regparams.xml.
void writeDocument(const QString &dir, const SettingsDocument &doc)
{
    // The store reads regparams.xml from its program folder, which the tests set to this same
    // folder.
    QFile f(dir + "/regparams.xml");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(doc.serialize());
}
}

TEST(SettingsPrecedence, SourcesInOrder)
{
    auto none = [](MemoryTable &, SettingsDocument &) {};
    // A whitespace-only document value counts as missing, yet a value with text keeps its blanks.
    // Document section and key names match ignoring case, with underscores standing for blanks in
    // the key.
    const Case cases[] = {
        {"empty table value wins while connected",
         {},
         [](MemoryTable &t, SettingsDocument &d) {
             // An empty string in the table still counts as a value, so the document's 5 is never
             // reached while the table is connected.
             t.rows[{"Params", "A"}] = QString();
             d.setValue("Params", "A", "5");
         },
         true,
         "Params",
         "A",
         "def",
         ""},
        {"document when not connected",
         {},
         [](MemoryTable &t, SettingsDocument &d) {
             t.rows[{"Params", "A"}] = QString();
             d.setValue("Params", "A", "5");
         },
         false,
         "Params",
         "A",
         "def",
         "5"},
        {"NULL in the table is an empty value",
         {},
         [](MemoryTable &t, SettingsDocument &d) {
             t.rows[{"Params", "A"}] = std::nullopt;
             d.setValue("Params", "A", "5");
         },
         true,
         "Params",
         "A",
         "def",
         ""},
        {"no row falls to the document", {}, [](MemoryTable &, SettingsDocument &d) { d.setValue("Params", "A", "5"); }, true, "Params", "A", "def", "5"},
        {"failing table falls to the document",
         {},
         [](MemoryTable &t, SettingsDocument &d) {
             // A throwing read falls through to the document, as a missing row would.
             t.failing = true;
             d.setValue("Params", "A", "5");
         },
         true,
         "Params",
         "A",
         "def",
         "5"},
        {"blank document value gives the default",
         {},
         [](MemoryTable &, SettingsDocument &d) { d.setValue("Check", "B", "   "); },
         false,
         "Check",
         "B",
         "def",
         "def"},
        {"document value is not trimmed", {}, [](MemoryTable &, SettingsDocument &d) { d.setValue("Check", "B", " x "); }, false, "Check", "B", "def", " x "},
        {"document names match in any case",
         {},
         [](MemoryTable &, SettingsDocument &d) { d.setValue("CHECK", "тип_ОПЛАТЫ_1", "Нал"); },
         false,
         "Check",
         "Тип оплаты 1",
         "def",
         "Нал"},
        {"missing everywhere gives the default", {}, none, true, "Check", "B", "def", "def"},
        {"command line wins over the table",
         {"DBName=/cmd.fdb"},
         [](MemoryTable &t, SettingsDocument &) {
             // The command line beats even a connected table row.
             t.rows[{kDb, "DBName"}] = "/table.fdb";
         },
         true,
         kDb,
         "DBName",
         "def",
         "/cmd.fdb"},
        {"command line serves the plain DBParams section", {"DBName=/cmd.fdb"}, none, true, "DBParams", "DBName", "def", "/cmd.fdb"},
        {"command line key in any case", {"dbname=/cmd.fdb"}, none, true, kDb, "DBName", "def", "/cmd.fdb"},
        {"first matching argument counts", {"DBUser=A", "DBUser=B"}, none, true, kDb, "DBUser", "def", "A"},
        {"command line ignored for other sections", {"DBName=/cmd.fdb"}, none, true, "Check", "DBName", "def", "def"},
        {"command line section is case-sensitive", {"DBName=/cmd.fdb"}, none, true, "params", "DBName", "def", "def"},
        {"argument with blanks never matches",
         {QStringLiteral("Код торгового зала=7")},
         none,
         true,
         "Params",
         QStringLiteral("Код торгового зала"),
         "def",
         "def"},
        {"argument with an empty value is ignored",
         {"DBName="},
         [](MemoryTable &t, SettingsDocument &) {
             // An argument with nothing after = is skipped, so the table row answers.
             t.rows[{kDb, "DBName"}] = "/table.fdb";
         },
         true,
         kDb,
         "DBName",
         "def",
         "/table.fdb"},
    };
    // Each case gets its own folder, table and document, so one case's rows or file never reach
    // the next.
    for (const Case &c : cases) {
        QTemporaryDir dir;
        MemoryTable table;
        table.isConnected = c.connected;
        SettingsDocument doc;
        c.setup(table, doc);
        writeDocument(dir.path(), doc);
        SettingsStore store({dir.path(), kDeskSettingsRoot, "PC1", c.cmdLine, &table});
        EXPECT_EQ(store.GetParam(c.section, c.key, c.defaultValue), c.expected) << c.name;
    }
}

TEST(SettingsPrecedence, WriteGoesToTableAndDocument)
{
    QTemporaryDir dir;
    MemoryTable table;
    SettingsStore store({dir.path(), kDeskSettingsRoot, "PC1", {}, &table});
    // The key's blanks become underscores in the table, and the value is stored untrimmed.
    ASSERT_TRUE(store.SetParam("Check", QStringLiteral("Тип оплаты 1"), " Нал "));
    EXPECT_EQ(table.rows.value({"Check", QStringLiteral("Тип_оплаты_1")}), " Нал ");
    // While disconnected, the read comes from the document, which the same SetParam also wrote.
    table.isConnected = false;
    EXPECT_EQ(store.GetParam("Check", QStringLiteral("Тип оплаты 1"), "def"), " Нал ");
    // A write while disconnected still succeeds, reaching only the document.
    ASSERT_TRUE(store.SetParam("Check", "Offline", "1"));
    EXPECT_FALSE(table.rows.contains({"Check", "Offline"}));
}

// A value the table cannot hold is refused everywhere, so the table's older
// value never silently stays in force.
TEST(SettingsPrecedence, OverlongValueIsRefused)
{
    QTemporaryDir dir;
    MemoryTable table;
    table.rows[{"Params", "Long"}] = "old";
    SettingsStore store({dir.path(), kDeskSettingsRoot, "PC1", {}, &table});
    // 150 characters is the longest value accepted.
    EXPECT_TRUE(store.SetParam("Params", "Long", QString(150, 'x')));
    // 200 characters would fit MemoryTable's 1000-character limit, so this refusal comes from the
    // store's own limit; the reads below show that neither the table nor the document took the new
    // value.
    EXPECT_FALSE(store.SetParam("Params", "Long", QString(200, 'y')));
    EXPECT_EQ(store.lastError(), QStringLiteral("Значение параметра «Long» раздела «Params» длиннее 150 символов и не сохранено."));
    EXPECT_EQ(store.GetParam("Params", "Long", "def"), QString(150, 'x'));
    table.isConnected = false;
    EXPECT_EQ(store.GetParam("Params", "Long", "def"), QString(150, 'x'));
}
