// An import killed in a real child process at each step of a file, and the next run.
#include "ImportFixture.h"
#include "InvoiceLines.h"
#include "data/invoice/ImportSteps.h"
#include "data/invoice/LineWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <csignal>
#include <unistd.h>

using invoicetest::ImportFixture;
using invoicetest::NumberedLines;

namespace {

// Kills this process at the step named by KV_IMPORT_CHILD_KILL_AT.
void killAtTheNamedStep(invoice::ImportStep step)
{
    if (int(step) == qEnvironmentVariableIntValue("KV_IMPORT_CHILD_KILL_AT"))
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
    const invoice::RunResult result = importer.run(qEnvironmentVariable("KV_IMPORT_CHILD_FOLDER"),
                                                   invoice::ImportPolicy::desk(QStringLiteral("101"), QDate(2001, 1, 1)));
    db.disconnect();
    ::_exit(result.imported == 1 ? 0 : 1);
}

namespace {

class InvoiceImportKilled : public ImportFixture
{
protected:
    // The child's end: killed (true) or not.
    bool importKilledAt(invoice::ImportStep step, int perCall)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KV_IMPORT_CHILD_DB"), db.path());
        env.insert(QStringLiteral("KV_IMPORT_CHILD_FOLDER"), folder.path());
        env.insert(QStringLiteral("KV_IMPORT_CHILD_PER_CALL"), QString::number(perCall));
        env.insert(QStringLiteral("KV_IMPORT_CHILD_KILL_AT"), QString::number(int(step)));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Alone on the file, as a workstation's only program: the next attachment
        // finds the killed one gone at once.
        db.attachment().disconnect();
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=InvoiceImportChild.ImportsOnItsOwnConnection")});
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
        for (const auto step : {invoice::ImportStep::HeaderStored, invoice::ImportStep::LinesWritten,
                                invoice::ImportStep::FileStored, invoice::ImportStep::Committed}) {
            SCOPED_TRACE("step " + std::to_string(int(step)) + ", " + std::to_string(perCall) + " to a call");
            db.execute({"delete from TBL_PRIHOD_DOC_LINES", "delete from TBL_PRIHOD_DOC", "delete from TBL_TRADE_NAME",
                        "delete from TBL_FABR_NAME"});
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

}
