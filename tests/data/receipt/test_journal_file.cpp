#include "tests/common/FileTraps.h"
#include "data/receipt/PrintedJournal.h"
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>

namespace {

// A link planted under the journal's name is not written through: the journal
// becomes a file of its own and keeps both records.
TEST(PrintedJournalFile, PlantedLinkIsNotWrittenThrough)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("base.fdb.receipt.PC1.0");
    const testenv::PlantedLink link(path);
    ASSERT_TRUE(link.planted());
    PrintedJournal journal(path);
    PrintedJournal::Entry entry;
    entry.database = dir.filePath("base.fdb");
    entry.close.checkId = 17;
    ASSERT_TRUE(journal.write(entry));
    entry.state = PrintedJournal::State::Printed;
    ASSERT_TRUE(journal.write(entry));

    EXPECT_TRUE(link.targetUntouched());
    EXPECT_TRUE(testenv::isRegularFile(path));
    const auto read = journal.read();
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->state, PrintedJournal::State::Printed);
    EXPECT_EQ(read->close.checkId, 17);
}

// Between receipts the journal is an emptied file; what is read follows the file
// through each step of a sale's life.
TEST(PrintedJournalFile, ReadFollowsTheFileThroughWriteAndEmptying)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("base.fdb.receipt.PC1.0");
    PrintedJournal journal(path);
    PrintedJournal::Entry entry;
    entry.database = dir.filePath("base.fdb");
    const auto write = [&](int checkId, PrintedJournal::State state) {
        entry.close.checkId = checkId;
        entry.state = state;
        return journal.write(entry);
    };
    struct Step
    {
        const char *what;
        std::function<bool()> act;
        int checkId; // the record read after it; 0: none
    };
    const Step steps[] = {
        {"no file yet", [] { return true; }, 0},
        {"started", [&] { return write(17, PrintedJournal::State::Started); }, 17},
        {"printed", [&] { return write(17, PrintedJournal::State::Printed); }, 17},
        {"emptied after the close",
         [&] {
             journal.clearClosed();
             return QFileInfo(path).exists() && QFileInfo(path).size() == 0;
         },
         0},
        {"the next sale started in the emptied file", [&] { return write(18, PrintedJournal::State::Started); }, 18},
        {"cleared",
         [&] {
             journal.clear();
             return !QFileInfo::exists(path);
         },
         0},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(step.act());
        const std::optional<PrintedJournal::Entry> read = journal.read();
        ASSERT_EQ(read.has_value(), step.checkId != 0);
        if (read) {
            EXPECT_EQ(read->close.checkId, step.checkId);
        }
    }
}

}
