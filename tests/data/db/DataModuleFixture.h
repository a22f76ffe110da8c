/*
 * Test scaffolding for the data module. FixedSettings hands out connection parameters that the
 * test sets. DataModule makes a temporary workstation folder under the in-memory temp root, points
 * the default parameters into it and records message boxes instead of showing them. Its helpers
 * read or move a database sequence on a separate attachment, create a database at a given schema
 * version at the configured path, and check the recorded boxes.
 */
#pragma once
#include "data/db/UData.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/ui/RecordingMessageService.h"
#include "tests/support/dbtest/TestDatabase.h"
#include "tests/support/schema/SchemaDatabase.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

class FixedSettings final : public IConnectionSettings
{
public:
    ConnectionParams params;
    // Returns a copy each time, so a test may change `params` before the code under test asks for
    // them.
    ConnectionParams connectionParams() override { return params; }
};

// A workstation folder in memory, with the default settings pointing into it.
class DataModule : public ::testing::Test
{
protected:
    QTemporaryDir folder{schematest::memoryTempRoot() + QStringLiteral("/kv-data-XXXXXX")};
    FixedSettings settings;
    ui::ScopedMessageFake messages;

    // `folder` is declared first, so its path exists when the parameters are built from it.
    DataModule() { settings.params = defaultConnectionParams(folder.path()); }

    // One value read on an attachment of its own.
    static qlonglong scalarOf(const QString &path, const QString &sql)
    {
        // Uses a connection and transaction of its own, apart from the module under test. The
        // transaction only reads and is never committed.
        fb::Attachment db(dbtest::client());
        fb::ConnectOptions options;
        options.database = path;
        db.connect(options);
        fb::Transaction tr(db);
        fb::Statement value(db, tr, sql);
        return value.executeScalar().toLongLong();
    }
    qlonglong sequenceOf(const QString &path, const QString &name)
    {
        return scalarOf(path, QStringLiteral("select gen_id(%1, 0) from RDB$DATABASE").arg(name));
    }
    void setSequenceOf(const QString &path, const QString &name, qlonglong wanted)
    {
        fb::Attachment db(dbtest::client());
        fb::ConnectOptions options;
        options.database = path;
        db.connect(options);
        fb::Transaction tr(db);
        // gen_id adds the difference between the wanted and the current value. With current 7 and
        // wanted 12 it adds 5, leaving 12. The change is committed.
        fb::Statement set(db, tr, QStringLiteral("select gen_id(%1, %2 - gen_id(%1, 0)) from RDB$DATABASE").arg(name).arg(wanted));
        set.executeScalar();
        tr.commit();
    }
    static bool forcedWritesOf(const QString &path) { return dbtest::forcedWritesOf(path); }
    // A database of the given version at the configured path.
    void placeDatabaseAt(int version)
    {
        fb::Attachment db(dbtest::client());
        fb::CreateOptions create;
        create.database = settings.params.dbName;
        // Forced writes are off, so the new file writes faster.
        create.forcedWrites = false;
        db.create(create);
        // The schema is built up to exactly `version`, so tests can start from older databases.
        schematest::buildAtVersion(db, version);
    }
    // One plain box: the engine's message naming `object`, CR LF, the statement.
    void expectOneStatementErrorBox(const QString &object, const QString &statementStart)
    {
        ASSERT_EQ(messages.shown.size(), 1) << messages.texts().join(QLatin1Char('\n')).toStdString();
        const ui::Message &shown = messages.shown.first();
        EXPECT_EQ(shown.caption, ui::applicationTitle());
        EXPECT_EQ(shown.icon, ui::Icon::None);
        // A positive split ensures the engine's part is not empty. The statement part is trimmed
        // before the prefix is checked.
        const qsizetype split = shown.text.indexOf(QLatin1String("\r\n"));
        ASSERT_GT(split, 0);
        EXPECT_TRUE(shown.text.left(split).contains(object)) << shown.text.toStdString();
        EXPECT_TRUE(shown.text.mid(split + 2).trimmed().startsWith(statementStart)) << shown.text.toStdString();
    }
    void expectNoMessage() { EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString(); }
};
