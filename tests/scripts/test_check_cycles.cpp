/*
 * Tests check-cycles.sh, which looks for include cycles between the folders under workplace/ of a
 * tree. Each case writes its files into the fresh temporary tree of the IncludeCycles fixture,
 * runs the script on it, and compares the exit code (0 without cycles, 1 with) and the "cycle: "
 * lines. Other tests check the per-edge report lines, the real source tree, and exit code 2 for a
 * tree without workplace/.
 */
#include "tests/common/TestEnv.h"
#include "tests/scripts/ScriptRun.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace {

struct TreeFile
{
    const char *path;    // below the tree
    const char *content; // its includes
};

struct CycleCase
{
    const char *name;
    std::vector<TreeFile> files;
    QStringList cycles; // the "cycle: ..." lines; none: the check passes
};

class IncludeCycles : public ::testing::TestWithParam<CycleCase>
{
protected:
    // Each file gets a trailing newline. A failed write is only recorded, so the script still runs
    // and its output shows what the tree held.
    scriptrun::Run check(const std::vector<TreeFile> &files)
    {
        for (const TreeFile &f : files)
            EXPECT_TRUE(scriptrun::writeFile(tree.filePath(QString::fromLatin1(f.path)), QByteArray(f.content) + '\n'));
        return scriptrun::script(QStringLiteral("check-cycles.sh"), {tree.path()});
    }
    // A fresh empty folder for each test. Its path is the only argument the script gets.
    QTemporaryDir tree;
};

TEST_P(IncludeCycles, AreFoundBetweenWorkplaceFolders)
{
    const CycleCase &c = GetParam();
    ASSERT_TRUE(tree.isValid());
    const scriptrun::Run run = check(c.files);
    // The expected code follows from the expected cycles: 0 when none are listed, otherwise 1.
    EXPECT_EQ(run.exitCode, c.cycles.isEmpty() ? 0 : 1) << run.output.toStdString();
    EXPECT_EQ(run.lines(QStringLiteral("cycle: ")), c.cycles) << run.output.toStdString();
}

// In these cases a file counts under its first folder below workplace/, so inventory/counting is
// inventory. In every expected line the folders of a cycle are alphabetical. In the first case all
// edges run one way (main to receipt and stock, those to shared and client), so there is no cycle.
// D includes A but is outside the cycle, so it is not named. The one-way edge b to c keeps a b and
// c d as two cycles. "../b/B.h" from workplace/a resolves into b. Files directly in workplace/
// belong to no folder. data/ paths and angle-bracket includes make no edge.
const CycleCase kCases[] = {
    {"ScreensUseSharedAndTheMainWindowUsesThem",
     {{"workplace/main/UMainForm.cpp", "#include \"workplace/receipt/UFormCheck.h\"\n#include \"workplace/stock/S.h\""},
      {"workplace/receipt/UFormCheck.cpp", "#include \"workplace/shared/IReceiptSink.h\"\n#include \"workplace/client/C.h\""},
      {"workplace/stock/S.cpp", "#include \"workplace/shared/IReceiptSink.h\""},
      {"workplace/shared/IReceiptSink.h", "#include \"workplace/shared/IStockLineSink.h\""}},
     {}},
    {"TwoFolders",
     {{"workplace/receipt/A.cpp", "#include \"workplace/main/UMainForm.h\""}, {"workplace/main/UMainForm.cpp", "#include \"workplace/receipt/A.h\""}},
     {"cycle: main receipt"}},
    {"ThreeFolders",
     {{"workplace/a/A.cpp", "#include \"workplace/b/B.h\""},
      {"workplace/b/B.cpp", "#include \"workplace/c/C.h\""},
      {"workplace/c/C.h", "#include \"workplace/a/A.h\""},
      {"workplace/d/D.cpp", "#include \"workplace/a/A.h\""}},
     {"cycle: a b c"}},
    {"TwoCycles",
     {{"workplace/a/A.cpp", "#include \"workplace/b/B.h\""},
      {"workplace/b/B.cpp", "#include \"workplace/a/A.h\""},
      {"workplace/c/C.cpp", "#include \"workplace/d/D.h\""},
      {"workplace/d/D.cpp", "#include \"workplace/c/C.h\""},
      {"workplace/b/B2.cpp", "#include \"workplace/c/C.h\""}},
     {"cycle: a b", "cycle: c d"}},
    {"RelativeIncludeLandsInTheOtherFolder",
     {{"workplace/a/A.cpp", "#include \"../b/B.h\""}, {"workplace/b/B.h", "#include \"workplace/a/A.h\""}, {"workplace/a/A.h", ""}},
     {"cycle: a b"}},
    {"SubfolderCountsAsItsFolder",
     {{"workplace/inventory/counting/K.cpp", "#include \"workplace/stock/S.h\""}, {"workplace/stock/S.cpp", "#include \"workplace/inventory/I.h\""}},
     {"cycle: inventory stock"}},
    {"RootOfWorkplaceTakesPartInNone",
     {{"workplace/main.cpp", "#include \"workplace/a/A.h\""},
      {"workplace/a/A.cpp", "#include \"workplace/Root.h\""},
      {"workplace/Root.h", "#include \"workplace/a/A.h\""}},
     {}},
    {"OtherLayersAreNoEdges",
     {{"workplace/a/A.cpp", "#include \"data/b/B.h\"\n#include <workplace/b/B.h>"}, {"workplace/b/B.cpp", "#include \"workplace/a/A.h\""}},
     {}},
};

// Test names come from each case's name field, so names must be unique and valid gtest
// identifiers.
INSTANTIATE_TEST_SUITE_P(Trees, IncludeCycles, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CycleCase> &info) { return std::string(info.param.name); });

TEST_F(IncludeCycles, ReportNamesTheIncludesOfEachEdge)
{
    ASSERT_TRUE(tree.isValid());
    const scriptrun::Run run = check({{"workplace/a/A.cpp", "#include \"workplace/b/B.h\"\n#include \"workplace/b/B2.h\""},
                                      {"workplace/a/A2.cpp", "#include \"workplace/b/B.h\""},
                                      {"workplace/b/B.cpp", "// the one way back\n#include \"workplace/a/A.h\""}});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.lines(QStringLiteral("  ")), QStringList({"  a -> b  workplace/a/A.cpp:1 (+2 more)", "  b -> a  workplace/b/B.cpp:2"}))
        << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("1 include cycle(s) between workplace folders")));
}

TEST(CheckCycles, RealTreeHasNoCycleBetweenWorkplaceFolders)
{
    const scriptrun::Run run = scriptrun::script(QStringLiteral("check-cycles.sh"), {testenv::sourceDir()});
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.lines(QStringLiteral("cycle: ")).isEmpty()) << run.output.toStdString();
}

TEST_F(IncludeCycles, TreeWithoutWorkplaceCannotBeChecked)
{
    ASSERT_TRUE(tree.isValid());
    // Exit code 2, which differs from 1 for cycles, marks a tree that cannot be checked at all;
    // here there is no workplace folder.
    EXPECT_EQ(check({{"data/a/A.cpp", ""}}).exitCode, 2);
}

}
