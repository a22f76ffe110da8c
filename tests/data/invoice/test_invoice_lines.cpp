// Files of lines around the count one call of the import writes: the rows, the
// triggers they fire, a failing line anywhere in a file.
#include "tests/data/invoice/ImportFixture.h"
#include "tests/data/invoice/InvoiceLines.h"
#include "data/invoice/LineWriter.h"
#include "tests/common/QStringPrinter.h"

#include <QDir>
#include <QFile>

using invoicetest::NumberedLines;

namespace {

constexpr int kPerCall = invoice::LineWriter::kMostLinesPerCall;

// A database and an import folder of their own, for one case of a table, writing
// `perCall` lines to a call.
struct ImportRun
{
    explicit ImportRun(int perCall)
    {
        NumberedLines::seedNames(db);
        importer.setLinesPerCall(perCall);
    }

    invoice::RunResult import(const QString &name, const QByteArray &bytes)
    {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            ADD_FAILURE() << "cannot write " << name.toStdString();
        file.close();
        return importer.run(folder.path(), invoice::ImportPolicy::desk(QStringLiteral("101"), QDate(2001, 1, 1)));
    }

    dbtest::TestDatabase db = schematest::templateCopy();
    QTemporaryDir folder;
    invoicetest::RecordingProgress progress;
    invoice::InvoiceImporter importer{db.attachment(), progress};
};

// Inserts count 1 each, updates 1000 each.
void countLineWrites(dbtest::TestDatabase &db)
{
    db.execute({"create sequence TEST_LINE_WRITES",
                "create trigger TEST_COUNT_LINE_INSERTS for TBL_PRIHOD_DOC_LINES before insert as"
                " declare n bigint; begin n = gen_id(TEST_LINE_WRITES, 1); end",
                "create trigger TEST_COUNT_LINE_UPDATES for TBL_PRIHOD_DOC_LINES before update as"
                " declare n bigint; begin n = gen_id(TEST_LINE_WRITES, 1000); end"});
}

qint64 lineWrites(dbtest::TestDatabase &db) { return db.scalar("select gen_id(TEST_LINE_WRITES, 0) from RDB$DATABASE").toLongLong(); }

// Written one or many to a call, each line fires its triggers as in a call of its own:
// an insert when new; on a re-import one update, and one more before it when the
// quantity changed.
TEST(InvoiceLines, FilesAroundTheCountOfOneCallStoreEveryRowOnce)
{
    for (const int perCall : {1, kPerCall})
        for (const int count : {1, kPerCall - 1, kPerCall, kPerCall + 1, 2 * kPerCall, 3 * kPerCall + 5}) {
            SCOPED_TRACE(std::to_string(count) + " lines, " + std::to_string(perCall) + " to a call");
            ImportRun run(perCall);
            countLineWrites(run.db);
            const NumberedLines first(count);
            ASSERT_EQ(run.import("nakl_1.xml", first.file()).imported, 1);
            EXPECT_TRUE(run.progress.failureReports.isEmpty());
            first.expectStored(run.db);
            EXPECT_EQ(lineWrites(run.db), count);

            ASSERT_EQ(run.import("nakl_2.xml", first.file()).imported, 1);
            first.expectStored(run.db);
            EXPECT_EQ(lineWrites(run.db), count + 1000 * count);

            const NumberedLines changed(count, [](int line) { return line + 3; });
            ASSERT_EQ(run.import("nakl_3.xml", changed.file()).imported, 1);
            changed.expectStored(run.db);
            EXPECT_EQ(lineWrites(run.db), count + 3000 * count);
            EXPECT_TRUE(run.progress.failureReports.isEmpty());
            EXPECT_TRUE(QDir(run.folder.path()).isEmpty());
        }
}

// A line that fails, in the first call, a later one or the rest after the full calls:
// the whole file is rolled back and stays, the error is the one the same line gives in
// a file of its own, and the run goes on with the next file.
TEST(InvoiceLines, AFailingLineRollsTheFileBackWithTheErrorOfThatLine)
{
    const int count = 3 * kPerCall + 5;
    const struct
    {
        const char *what;
        const char *line;
    } failures[] = {
        {"a date the store cannot read", "<TRADE_NAME_ID>9190</TRADE_NAME_ID><TRADE_NAME>Плохой</TRADE_NAME>"
                                         "<ID>819999</ID><QNT>1</QNT><GDATE>завтра</GDATE>"},
        {"a price the column refuses", "<TRADE_NAME_ID>9190</TRADE_NAME_ID><TRADE_NAME>Плохой</TRADE_NAME>"
                                       "<ID>819999</ID><QNT>1</QNT><PRICE_ROZN>-5</PRICE_ROZN>"},
    };
    for (const auto &failure : failures) {
        const QString bad = QString::fromUtf8(failure.line);
        ImportRun alone(1);
        const invoice::RunResult single = alone.import("nakl_bad.xml", NumberedLines(1).replaced(0, bad).file());
        ASSERT_EQ(single.failures.size(), 1) << failure.what;
        const QString error = single.failures[0].error;
        EXPECT_FALSE(error.isEmpty());
        for (const int at : {0, kPerCall + 2, count - 3}) {
            SCOPED_TRACE(std::string(failure.what) + " at line " + std::to_string(at));
            ImportRun run(kPerCall);
            run.import("nakl_a.xml", NumberedLines(count).replaced(at, bad).file());
            const invoice::RunResult result =
                run.import("nakl_b.xml", invoicetest::invoiceFile("101", "<ID>96</ID><DATA_DOC>01.02.2026</DATA_DOC>",
                                                                  {"<TRADE_NAME_ID>9180</TRADE_NAME_ID><ID>820000</ID><QNT>1</QNT>"}));
            EXPECT_EQ(result.imported, 1);
            ASSERT_EQ(result.failures.size(), 1);
            EXPECT_EQ(result.failures[0].fileName, "nakl_a.xml");
            EXPECT_EQ(result.failures[0].error, error);
            EXPECT_EQ(QDir(run.folder.path()).entryList(QDir::Files), QStringList{"nakl_a.xml"});
            NumberedLines::expectNothingStored(run.db);
            EXPECT_EQ(run.db.scalar("select count(*) from TBL_TRADE_NAME where SERVER_ID = 9190").toInt(), 0);
            EXPECT_EQ(run.db.scalar("select count(*) from TBL_PRIHOD_DOC_LINES where ID = 820000").toInt(), 1);
        }
    }
}

}
