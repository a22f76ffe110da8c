#include "tests/common/TestEnv.h"
#include "tests/scripts/ScriptRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The real style must leave this exact text unchanged, including the final newline. The Formatted
// cases and the -i test compare against it, so a change to it or to the style can break them all.
const QByteArray kFormatted = "namespace ui {\n"
                              "\n"
                              "int twice(int value)\n"
                              "{\n"
                              "    if (value < 0)\n"
                              "        return 0;\n"
                              "    return value * 2;\n"
                              "}\n"
                              "\n"
                              "}\n";

// A scratch tree with the real .clang-format.
struct Tree
{
    QTemporaryDir dir;

    // Without this copy the script exits 2, as CannotRunWithoutClangFormatOrTheStyle shows.
    Tree() { QFile::copy(QDir(testenv::sourceDir()).filePath(QStringLiteral(".clang-format")), path(".clang-format")); }
    QString path(const char *file) const { return dir.filePath(QString::fromLatin1(file)); }
    scriptrun::Run check(const QStringList &options = {}) const
    {
        // Options come before the tree path, e.g. {"-i", dir}.
        return scriptrun::script(QStringLiteral("check-format.sh"), options + QStringList{dir.path()});
    }
};

// A program that cannot be started, or that times out, gives -1 from scriptrun::run and also
// counts as missing.
bool clangFormatMissing() { return scriptrun::run(QStringLiteral("clang-format"), {QStringLiteral("--version")}).exitCode != 0; }

struct FileCase
{
    const char *name;
    const char *file; // below the tree
    const char *from; // the text of kFormatted to replace ...
    const char *to;   // ... by this
    bool formatted;
};

class OneFile : public ::testing::TestWithParam<FileCase>
{};

TEST_P(OneFile, PassesOrIsListed)
{
    if (clangFormatMissing())
        GTEST_SKIP() << "clang-format is not installed";
    const FileCase &c = GetParam();
    Tree tree;
    ASSERT_TRUE(tree.dir.isValid());
    QByteArray text = kFormatted;
    // In the Formatted cases both texts are empty, so the file holds kFormatted unchanged.
    text.replace(c.from, c.to);
    ASSERT_TRUE(scriptrun::writeFile(tree.path(c.file), text));
    const scriptrun::Run run = tree.check();
    EXPECT_EQ(run.exitCode, c.formatted ? 0 : 1) << run.output.toStdString();
    // A listed file is named by its path relative to the tree, as in "unformatted:
    // drivers/Twice.cpp".
    const QStringList expected = c.formatted ? QStringList() : QStringList{QStringLiteral("unformatted: ") + QString::fromLatin1(c.file)};
    EXPECT_EQ(run.lines(QStringLiteral("unformatted: ")), expected) << run.output.toStdString();
}

// As these cases expect, files under platform, workplace, data, drivers, sync, tests and bench are
// checked. tests/fixtures and resources are not, so broken text there still passes. An enum with
// one value per line matches the style and one on a single line does not. The replacement in
// LineOver160Columns makes a line longer than 160 columns.
const FileCase kFiles[] = {
    {"Formatted", "platform/ui/Twice.cpp", "", "", true},
    {"FormattedHeader", "workplace/receipt/Twice.h", "", "", true},
    {"BraceOfAFunctionOnItsLine", "data/db/Twice.cpp", "value)\n{", "value) {", false},
    {"IndentOfTwo", "drivers/Twice.cpp", "    return value * 2;", "  return value * 2;", false},
    {"NoSpaceAfterIf", "sync/Twice.cpp", "if (", "if(", false},
    {"TrailingSpace", "tests/data/Twice.cpp", "return 0;", "return 0;  ", false},
    {"TwoStatementsOnALine", "bench/Twice.cpp", "return 0;\n    ", "return 0; ", false},
    {"EnumOnOneLine", "data/Twice.h", "int twice(int value)\n", "enum Kind { Sale, Refund };\n\nint twice(int value)\n", false},
    {"EnumValueALine", "data/Twice.h", "int twice(int value)\n", "enum Kind {\n    Sale,\n    Refund\n};\n\nint twice(int value)\n", true},
    {"LineOver160Columns", "sync/Long.cpp", "return value * 2;",
     "return value * 2 + value + value + value + value + value + value + value + value + value + value + value + value + value + value + value + value + value "
     "+ value + value + value + value + value + value + value + value + value + value + value + value + value;",
     false},
    {"FixtureIsLeftAlone", "tests/fixtures/layers/Twice.cpp", "if (", "if(", true},
    {"OutsideTheSourceFolders", "resources/Twice.cpp", "if (", "if(", true},
};

INSTANTIATE_TEST_SUITE_P(Format, OneFile, ::testing::ValuesIn(kFiles),
                         [](const ::testing::TestParamInfo<FileCase> &info) { return std::string(info.param.name); });

TEST(CheckFormat, RealTreeIsFormatted)
{
    if (clangFormatMissing())
        GTEST_SKIP() << "clang-format is not installed";
    const scriptrun::Run run = scriptrun::script(QStringLiteral("check-format.sh"), {testenv::sourceDir()});
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.lines(QStringLiteral("unformatted: ")).isEmpty());
}

// The broken file must first be listed. After -i the check passes and the file equals kFormatted
// byte for byte, so -i applies the same style the check compares with.
TEST(CheckFormat, DashIFormatsTheFilesItWouldList)
{
    if (clangFormatMissing())
        GTEST_SKIP() << "clang-format is not installed";
    Tree tree;
    QByteArray text = kFormatted;
    text.replace("if (", "if(").replace("value)\n{", "value) {");
    ASSERT_TRUE(scriptrun::writeFile(tree.path("platform/sys/Twice.cpp"), text));
    // An ASSERT here, since if the broken text went undetected the later steps would prove
    // nothing.
    ASSERT_EQ(tree.check().exitCode, 1);

    EXPECT_EQ(tree.check({QStringLiteral("-i")}).exitCode, 0);
    const scriptrun::Run run = tree.check();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    QFile file(tree.path("platform/sys/Twice.cpp"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), kFormatted);
}

TEST(CheckFormat, CannotRunWithoutClangFormatOrTheStyle)
{
    Tree tree;
    ASSERT_TRUE(scriptrun::writeFile(tree.path("platform/ui/Twice.cpp"), kFormatted));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CLANG_FORMAT"), QStringLiteral("no-such-clang-format"));
    const scriptrun::Run missing = scriptrun::script(QStringLiteral("check-format.sh"), {tree.dir.path()}, environment);
    EXPECT_EQ(missing.exitCode, 2) << missing.output.toStdString();

    if (clangFormatMissing())
        GTEST_SKIP() << "clang-format is not installed";
    // With the style file removed the script must refuse with 2 rather than report 0 or 1.
    ASSERT_TRUE(QFile::remove(tree.path(".clang-format")));
    const scriptrun::Run noStyle = tree.check();
    EXPECT_EQ(noStyle.exitCode, 2) << noStyle.output.toStdString();
}

}
