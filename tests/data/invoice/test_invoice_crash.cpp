// An import killed in a real child process at each step of a file, and the next run.
#include "tests/data/invoice/ImportFixture.h"
#include "tests/data/invoice/InvoiceLines.h"
#include "data/invoice/ImportSteps.h"
#include "data/invoice/LineWriter.h"
#include "data/invoice/ReadAhead.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <atomic>
#include <csignal>
#include <unistd.h>

using invoicetest::documentFile;
using invoicetest::ImportFixture;
using invoicetest::kNothingStored;
using invoicetest::NumberedLines;
using invoicetest::storedDocument;
using invoicetest::wholeDocument;

namespace {

// Kills this process at the step named by KV_IMPORT_CHILD_KILL_AT, the time it is passed
// that KV_IMPORT_CHILD_KILL_TIME counts (the first when unset).
void killAtTheNamedStep(invoice::ImportStep step)
{
    static std::atomic<int> passed{0};
    if (int(step) == qEnvironmentVariableIntValue("KV_IMPORT_CHILD_KILL_AT") && ++passed >= qEnvironmentVariableIntValue("KV_IMPORT_CHILD_KILL_TIME"))
        std::raise(SIGKILL);
}

class SilentProgress final : public invoice::ImportProgress
{
public:
    void loading(const QString &) override {}
    void loaded(const QString &) override {}
    void failed(const QList<invoice::ImportFailure> &) override {}
};

}

// Another program on its own connection: imports the folder KV_IMPORT_CHILD_FOLDER into
// KV_IMPORT_CHILD_DB, KV_IMPORT_CHILD_PER_CALL lines to a call, and exits 0, unless
// the step named by KV_IMPORT_CHILD_KILL_AT kills it first.
TEST(InvoiceImportChild, ImportsOnItsOwnConnection)
{
    const QString path = qEnvironmentVariable("KV_IMPORT_CHILD_DB");
    if (path.isEmpty())
        GTEST_SKIP() << "run by InvoiceImportKilled";
    fb::Attachment db(dbtest::client());
    fb::ConnectOptions options;
    options.database = path;
    db.connect(options);
    SilentProgress progress;
    invoice::setImportStepHook(&killAtTheNamedStep);
    invoice::InvoiceImporter importer(db, progress);
    importer.setLinesPerCall(qEnvironmentVariableIntValue("KV_IMPORT_CHILD_PER_CALL"));
    const invoice::RunResult result =
        importer.run(qEnvironmentVariable("KV_IMPORT_CHILD_FOLDER"), invoice::ImportPolicy::desk(QStringLiteral("101"), QDate(2001, 1, 1)));
    db.disconnect();
    ::_exit(result.imported == 1 ? 0 : 1);
}

namespace {

class InvoiceImportKilled : public ImportFixture
{
protected:
    // The child's end: killed (true) or not.
    bool importKilledAt(invoice::ImportStep step, int perCall, int time = 1)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KV_IMPORT_CHILD_DB"), db.path());
        env.insert(QStringLiteral("KV_IMPORT_CHILD_FOLDER"), folder.path());
        env.insert(QStringLiteral("KV_IMPORT_CHILD_PER_CALL"), QString::number(perCall));
        env.insert(QStringLiteral("KV_IMPORT_CHILD_KILL_AT"), QString::number(int(step)));
        env.insert(QStringLiteral("KV_IMPORT_CHILD_KILL_TIME"), QString::number(time));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Alone on the file, as a workstation's only program: the next attachment
        // finds the killed one gone at once.
        db.attachment().disconnect();
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=InvoiceImportChild.ImportsOnItsOwnConnection")});
        const bool ended = child.waitForStarted() && child.waitForFinished(120000);
        db.attachment().connect(db.options());
        return ended && child.exitStatus() == QProcess::CrashExit;
    }
};

// Killed before the commit, the file left nothing and waits; killed after it, the file
// is whole and waits. Either way the next run stores it once, as a run never killed.
TEST_F(InvoiceImportKilled, AtEachStepNothingIsHalfStoredAndTheNextRunEndsTheFile)
{
    const NumberedLines lines(2 * invoice::LineWriter::kMostLinesPerCall + 3);
    for (const int perCall : {1, invoice::LineWriter::kMostLinesPerCall})
        for (const auto step :
             {invoice::ImportStep::HeaderStored, invoice::ImportStep::LinesWritten, invoice::ImportStep::FileStored, invoice::ImportStep::Committed}) {
            SCOPED_TRACE("step " + std::to_string(int(step)) + ", " + std::to_string(perCall) + " to a call");
            db.execute({"delete from TBL_PRIHOD_DOC_LINES", "delete from TBL_PRIHOD_DOC", "delete from TBL_TRADE_NAME", "delete from TBL_FABR_NAME"});
            NumberedLines::seedNames(db);
            writeFile("nakl_lines.xml", lines.file());
            ASSERT_TRUE(importKilledAt(step, perCall));
            EXPECT_EQ(folderFiles(), QStringList{"nakl_lines.xml"});
            if (step == invoice::ImportStep::Committed)
                lines.expectStored(db);
            else
                NumberedLines::expectNothingStored(db);

            const invoice::RunResult next = runDesk();
            EXPECT_EQ(next.imported, 1);
            EXPECT_TRUE(next.failures.isEmpty());
            EXPECT_TRUE(folderFiles().isEmpty());
            lines.expectStored(db);
        }
}

// Killed while the files after the one being stored are read ahead: the first file read
// ahead, the end of the second, the end of the last. Each file is stored whole or not at
// all, one gone from the folder is stored, and the next run stores every one once.
TEST_F(InvoiceImportKilled, WhileTheNextFilesAreReadEachFileIsWholeOrAbsent)
{
    const int count = 2 * invoice::ReadAhead::kLinesPerBatch + 5; // three batches a file
    const QList<int> docs = {301, 302, 303};
    for (const int perCall : {1, invoice::LineWriter::kMostLinesPerCall})
        for (const int batch : {4, 6, 9}) {
            SCOPED_TRACE("batch " + std::to_string(batch) + ", " + std::to_string(perCall) + " to a call");
            db.execute({"delete from TBL_PRIHOD_DOC_LINES", "delete from TBL_PRIHOD_DOC"});
            for (const int doc : docs)
                writeFile(QStringLiteral("nakl_%1.xml").arg(doc), documentFile(doc, count));
            ASSERT_TRUE(importKilledAt(invoice::ImportStep::LinesRead, perCall, batch));
            const QStringList left = folderFiles();
            for (const int doc : docs) {
                const QVariantList stored = storedDocument(db, doc);
                EXPECT_TRUE(stored == wholeDocument(doc, count) || stored == kNothingStored) << doc;
                if (!left.contains(QStringLiteral("nakl_%1.xml").arg(doc))) {
                    EXPECT_EQ(stored, wholeDocument(doc, count)) << doc;
                }
            }

            const invoice::RunResult next = runDesk();
            EXPECT_EQ(next.imported, left.size());
            EXPECT_TRUE(next.failures.isEmpty());
            EXPECT_TRUE(folderFiles().isEmpty());
            for (const int doc : docs)
                EXPECT_EQ(storedDocument(db, doc), wholeDocument(doc, count)) << doc;
        }
}

}
