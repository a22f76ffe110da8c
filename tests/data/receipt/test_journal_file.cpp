#include "tests/common/FileTraps.h"
#include "data/receipt/PrintedJournal.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

}
