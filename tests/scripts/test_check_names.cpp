/*
 * Tests check-names.sh, which checks naming in a tree. Namespaces must be lower case and one word,
 * and those of SQL-text headers such as StockListSql.h must be spelled <area>sql. Free functions
 * and methods must be camelCase unless listed in the system-name files under docs/. A global class
 * may be defined only once across the programs, and includes of the tree's own headers must be
 * root-relative. Each test writes sources into a scratch Tree holding copies of the real lists,
 * runs the script, and compares the exit code (0, 1 for wrong names, 2 without a list) and the
 * "wrong: " lines.
 */
#include "tests/common/TestEnv.h"
#include "tests/scripts/ScriptRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

namespace {

scriptrun::Run checkNames(const QString &tree) { return scriptrun::script(QStringLiteral("check-names.sh"), {tree}); }

// The script needs both lists, as CannotRunWithoutAListOfSystemNames shows by removing each in
// turn. The method list can also hold "include:<path>" lines, used in
// IncludesOfAFileListedForLaterAreNotChecked.
const char *const kNameLists[] = {"docs/system-function-names.txt", "docs/system-method-names.txt"};

// A scratch tree with the real lists of system names.
struct Tree
{
    QTemporaryDir dir;

    Tree()
    {
        // docs/ is made first because QFile::copy makes no folders.
        QDir().mkpath(dir.filePath(QStringLiteral("docs")));
        for (const char *list : kNameLists)
            QFile::copy(QDir(testenv::sourceDir()).filePath(QString::fromLatin1(list)), dir.filePath(QString::fromLatin1(list)));
    }
    // The text is written as given, with no newline added, so each case carries its own line ends.
    bool write(const char *file, const char *text) const { return scriptrun::writeFile(dir.filePath(QString::fromLatin1(file)), QByteArray(text)); }
};

TEST(CheckNames, RealTreeKeepsTheNames)
{
    const scriptrun::Run run = checkNames(testenv::sourceDir());
    // The real source tree must pass with its own lists.
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.lines(QStringLiteral("wrong: ")).isEmpty());
}

struct NameCase
{
    const char *name;
    const char *file; // below the tree
    const char *text;
    const char *wrong; // the "wrong: " line, or nullptr when the names are right
};

class NamedSource : public ::testing::TestWithParam<NameCase>
{};

TEST_P(NamedSource, PassesOrIsNamed)
{
    const NameCase &c = GetParam();
    Tree tree;
    ASSERT_TRUE(tree.dir.isValid());
    ASSERT_TRUE(tree.write(c.file, c.text));
    const scriptrun::Run run = checkNames(tree.dir.path());
    EXPECT_EQ(run.exitCode, c.wrong ? 1 : 0) << run.output.toStdString();
    // At most one wrong line per case, so the comparison also fails on any extra line.
    const QStringList expected = c.wrong ? QStringList{QString::fromUtf8(c.wrong)} : QStringList();
    EXPECT_EQ(run.lines(QStringLiteral("wrong: ")), expected) << run.output.toStdString();
}

// These cases fix what counts. Comments, strings, raw strings, calls in inline bodies, data
// members (std::function, function pointers, initialisers), enumerators and friends are no
// declarations. Constructors, destructors, operators and override or final methods are exempt. A
// qualified definition such as A::LineAmount or Handle<T>::Release is a method, and a static
// function in a test file is a free function. A declaration spread over lines is reported on the
// line of its name. Q_OBJECT, Q_PROPERTY and signals: do not hide methods, and brace characters in
// char literals keep class nesting. SystemFunction and SystemMethods pass only through the real
// lists.
const NameCase kSources[] = {
    {"LowerCaseNamespace", "platform/db/A.h", "namespace fb {\nint rowCount();\n}\n", nullptr},
    {"NestedNamespace", "data/receipt/A.h", "namespace receipt::detail {\n}\n", nullptr},
    {"NamespaceWithAnUnderscore", "data/receipt/A.h", "namespace receipt_errors {\n}\n",
     "wrong: data/receipt/A.h:1: namespace receipt_errors is not lower case, one word"},
    {"PascalCaseNamespace", "drivers/A.h", "namespace Esc {\n}\n", "wrong: drivers/A.h:1: namespace Esc is not lower case, one word"},
    {"AnotherLibrarysNamespace", "tests/A.cpp", "using namespace std::chrono_literals;\n", nullptr},
    {"SqlNamespace", "data/stock/StockListSql.h", "namespace stocklistsql {\n}\n", nullptr},
    {"SqlNamespaceWithAnUnderscore", "data/naklad/NakladSql.h", "namespace naklad_sql {\n}\n",
     "wrong: data/naklad/NakladSql.h:1: namespace naklad_sql of SQL texts is not spelled <area>sql"},
    {"SqlNamespaceInPascalCase", "data/kartoteka/KartotekaSql.h", "namespace KartotekaSql {\n}\n",
     "wrong: data/kartoteka/KartotekaSql.h:1: namespace KartotekaSql of SQL texts is not spelled <area>sql"},
    {"SqlNamespaceNested", "data/invoice/InvoiceSql.h", "namespace invoice::sql {\n}\n",
     "wrong: data/invoice/InvoiceSql.h:1: namespace sql of SQL texts is not spelled <area>sql"},
    {"NamespaceInACommentOrText", "data/A.cpp", "// namespace Old_name {\nconst char *k = \"namespace X_y\";\n", nullptr},
    {"CamelCaseFunction", "data/text/A.h", "namespace text {\nQString lineAmount(int n);\n}\n", nullptr},
    {"PascalCaseFunction", "data/text/A.h", "namespace text {\nQString LineAmount(int n);\n}\n",
     "wrong: data/text/A.h:2: free function LineAmount is not camelCase (nor a system name in "
     "docs/system-function-names.txt)"},
    {"PascalCaseHelperOfATest", "tests/data/A.cpp", "static int Twice(int n)\n{\n    return 2 * n;\n}\n",
     "wrong: tests/data/A.cpp:1: free function Twice is not camelCase (nor a system name in "
     "docs/system-function-names.txt)"},
    {"SystemFunction", "data/text/A.h", "QString GetDelimitedField(int n, const QString &s, QChar d);\n", nullptr},
    {"Method", "workplace/A.cpp", "void TfrmCheck::FormShow()\n{\n}\n", nullptr},
    {"MethodInItsClass", "workplace/A.h", "class TfrmCheck\n{\n    void FormShow();\n};\n", nullptr},
    {"CamelCaseMethods", "data/A.h", "class A\n{\npublic:\n    int rowCount() const;\n    static A make(int n);\n    void btnPayClick() { Helper(); }\n};\n",
     nullptr},
    {"PascalCaseMethod", "data/A.h", "class A\n{\npublic:\n    [[nodiscard]] QString LineAmount(int n) const;\n};\n",
     "wrong: data/A.h:4: method LineAmount is not camelCase (nor a system name in docs/system-method-names.txt)"},
    {"PascalCaseMethodDefined", "data/A.cpp", "QString receipt::A::LineAmount(int n) const\n{\n    return {};\n}\n",
     "wrong: data/A.cpp:1: method LineAmount is not camelCase (nor a system name in docs/system-method-names.txt)"},
    {"PascalCaseTemplateMethodDefined", "platform/A.h", "template <class T>\nT *Handle<T>::Release()\n{\n}\n",
     "wrong: platform/A.h:2: method Release is not camelCase (nor a system name in docs/system-method-names.txt)"},
    {"PascalCaseMethodOverLines", "drivers/A.h", "class A\n{\n    int PrintSum(const QString &names,\n                 int count);\n};\n",
     "wrong: drivers/A.h:3: method PrintSum is not camelCase (nor a system name in docs/system-method-names.txt)"},
    {"PascalCaseMethodOfANestedClass", "tests/A.cpp", "struct A\n{\n    struct Row\n    {\n        int Width() const { return 1; }\n    };\n};\n",
     "wrong: tests/A.cpp:5: method Width is not camelCase (nor a system name in docs/system-method-names.txt)"},
    {"PascalCaseSignalAfterQtMacros", "data/A.h",
     "class A : public QObject\n{\n    Q_OBJECT\n    Q_PROPERTY(int count READ count)\npublic:\n    int count() const;\nsignals:\n    void Changed();\n};\n",
     "wrong: data/A.h:8: method Changed is not camelCase (nor a system name in docs/system-method-names.txt)"},
    {"SystemMethods", "workplace/A.h",
     "class TfrmCheck\n{\n    void Timer1Timer();\n    void SQLCheckLinesQNT_SALEChange();\n    void DBGridEh1KeyPress(QKeyEvent *e);\n};\n", nullptr},
    {"ConstructorsDestructorsOperators", "data/A.h",
     "class Receipt\n{\npublic:\n    explicit Receipt(int id);\n    ~Receipt();\n    Receipt &operator=(const Receipt &other);\n    explicit operator bool() "
     "const;\n};\n",
     nullptr},
    {"ConstructorsDestructorsDefined", "data/A.cpp", "Receipt::Receipt(int id) : id_(id)\n{\n}\n\nReceipt::~Receipt() = default;\n\nGrid<int>::Grid() {}\n",
     nullptr},
    {"Overrides", "tests/A.cpp",
     "class Fixture : public ::testing::Test\n{\nprotected:\n    void SetUp() override;\n    void TearDown() override { Stop(); }\n    void TestBody() final "
     "{}\n};\n",
     nullptr},
    {"CallsInInlineBodiesAreNoDeclarations", "data/A.h",
     "class A\n{\n    void run()\n    {\n        Helper(1);\n        if (ready)\n            Finish();\n    }\n    void stop() { Cleanup(); }\n};\n", nullptr},
    {"DataMembersAreNoMethods", "data/A.h",
     "struct Links\n{\n    std::function<void(int)> Changed;\n    QString (*Message)();\n    int Width = Default(2);\n    QTimer Timer{New(1)};\n};\n",
     nullptr},
    {"EnumsAndFriendsInAClass", "data/A.h",
     "class A\n{\n    enum class Kind { Select, Insert };\n    friend void PrintTo(const A &a, std::ostream *os);\n    Kind kind() const;\n};\n", nullptr},
    {"MethodInACommentOrText", "data/A.h", "class A\n{\n    // void OldName();\n    /* int Other(); */\n    const char *k = \"void X();\";\n};\n", nullptr},
    {"BracesInCharactersKeepTheNesting", "data/A.h", "class A\n{\n    bool opens(QChar c) const { return c == u'{' || c == '\\''; }\n    void Later();\n};\n",
     "wrong: data/A.h:4: method Later is not camelCase (nor a system name in docs/system-method-names.txt)"},
    {"PascalCaseWordInSqlText", "data/A.cpp", "const char *k = R\"(select ID,\nfrom Max(ID)\n)\";\n", nullptr},
};

// Test names come from each case's name field, so they must be unique and valid gtest identifiers.
INSTANTIATE_TEST_SUITE_P(Names, NamedSource, ::testing::ValuesIn(kSources),
                         [](const ::testing::TestParamInfo<NameCase> &info) { return std::string(info.param.name); });

// TfrmConfig is defined globally in workplace and in sync, and this gives exactly one line, at the
// workplace file, naming the sync file. The forward declaration inside namespace net, the
// definition under tests/ and the nested TfrmConfig::Options add no line.
TEST(CheckNames, GlobalClassOfOneNameInTwoProgramsIsWrong)
{
    Tree tree;
    ASSERT_TRUE(tree.write("workplace/config/UFormConfig.h", "class TfrmConfig : public QWidget\n{\n};\n"));
    ASSERT_TRUE(tree.write("sync/UMainFormObmen.h", "class TfrmConfig : public QWidget\n{\n};\n"));
    ASSERT_TRUE(tree.write("sync/Tags.h", "namespace net {\nclass TfrmConfig;\nstruct Tag {};\n}\n"));
    ASSERT_TRUE(tree.write("tests/sync/Fixture.cpp", "class TfrmConfig\n{\n};\n"));
    ASSERT_TRUE(tree.write("sync/UMainFormObmen.cpp", "struct TfrmConfig::Options\n{\n};\n"));
    const scriptrun::Run run = checkNames(tree.dir.path());
    EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
    EXPECT_EQ(run.lines(QStringLiteral("wrong: ")), QStringList{QStringLiteral("wrong: workplace/config/UFormConfig.h:1: global class TfrmConfig is also "
                                                                               "defined in sync/UMainFormObmen.h")})
        << run.output.toStdString();
}

// The same name in namespaces grid and report and once globally gives only one global definition,
// so the tree passes.
TEST(CheckNames, ClassesOfOneNameInTwoNamespacesAreRight)
{
    Tree tree;
    ASSERT_TRUE(tree.write("platform/grid/Column.h", "namespace grid {\n\nclass Column\n{\n};\n\n}\n"));
    ASSERT_TRUE(tree.write("platform/report/Column.h", "namespace report {\nclass Column\n{\n};\n}\n"));
    ASSERT_TRUE(tree.write("data/Column.h", "class Column\n{\n};\n"));
    const scriptrun::Run run = checkNames(tree.dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
}

// SetUp is declared override in Fixture.h, so the out-of-class Fixture::SetUp passes. Other::SetUp
// has no such declaration in the tree and is reported. Reset is reported in both the header and
// the source, with the header first in the expected order.
TEST(CheckNames, OverrideDefinedOutsideItsClassIsRight)
{
    Tree tree;
    ASSERT_TRUE(
        tree.write("tests/data/Fixture.h", "class Fixture : public ::testing::Test\n{\nprotected:\n    void SetUp() override;\n    void Reset();\n};\n"));
    ASSERT_TRUE(tree.write("tests/data/Fixture.cpp", "void Fixture::SetUp()\n{\n}\n\nvoid Fixture::Reset()\n{\n}\n"));
    ASSERT_TRUE(tree.write("tests/data/Other.cpp", "void Other::SetUp()\n{\n}\n"));
    const scriptrun::Run run = checkNames(tree.dir.path());
    EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
    EXPECT_EQ(run.lines(QStringLiteral("wrong: ")), (QStringList{
                                                        QStringLiteral("wrong: tests/data/Fixture.h:5: method Reset is not camelCase (nor a system name in "
                                                                       "docs/system-method-names.txt)"),
                                                        QStringLiteral("wrong: tests/data/Fixture.cpp:5: method Reset is not camelCase (nor a system name in "
                                                                       "docs/system-method-names.txt)"),
                                                        QStringLiteral("wrong: tests/data/Other.cpp:1: method SetUp is not camelCase (nor a system name in "
                                                                       "docs/system-method-names.txt)"),
                                                    }))
        << run.output.toStdString();
}

struct IncludeCase
{
    const char *name;
    const char *include; // the first line of data/receipt/ReceiptLines.cpp
    const char *wrong;   // the "wrong: " line, or nullptr when the include is right
};

class IncludedFile : public ::testing::TestWithParam<IncludeCase>
{};

// Our files: data/receipt/ReceiptTotals.h, platform/db/Error.h and two Fixture.h.
TEST_P(IncludedFile, IsRootRelativeOrNamed)
{
    // Every case shares these four headers, so the two Fixture.h files make the bare name
    // "Fixture.h" ambiguous.
    const IncludeCase &c = GetParam();
    Tree tree;
    ASSERT_TRUE(tree.write("data/receipt/ReceiptTotals.h", "#pragma once\n"));
    ASSERT_TRUE(tree.write("platform/db/Error.h", "#pragma once\n"));
    ASSERT_TRUE(tree.write("tests/data/Fixture.h", "#pragma once\n"));
    ASSERT_TRUE(tree.write("tests/workplace/Fixture.h", "#pragma once\n"));
    ASSERT_TRUE(tree.write("data/receipt/ReceiptLines.cpp", (std::string(c.include) + "\nint lines();\n").c_str()));
    const scriptrun::Run run = checkNames(tree.dir.path());
    EXPECT_EQ(run.exitCode, c.wrong ? 1 : 0) << run.output.toStdString();
    const QStringList expected = c.wrong ? QStringList{QString::fromUtf8(c.wrong)} : QStringList();
    EXPECT_EQ(run.lines(QStringLiteral("wrong: ")), expected) << run.output.toStdString();
}

// As these cases expect, an include is wrong when its quoted name reaches one of the tree's files
// by another spelling: the same folder, "./", "../", or an inner path such as db/Error.h. The
// message then gives the root-relative path. A bare name matching two files, or a path that climbs
// out of the tree, is wrong without a suggestion. Angle-bracket headers, names no file in the tree
// has, .moc files and commented lines pass, and "# include" with a space is still read as an
// include.
const IncludeCase kIncludes[] = {
    {"RootRelative", "#include \"data/receipt/ReceiptTotals.h\"", nullptr},
    {"RootRelativeFromAnotherFolder", "#include \"platform/db/Error.h\"", nullptr},
    {"ALibrarysHeader", "#include <QString>", nullptr},
    {"AHeaderNotOurs", "#include \"ibase.h\"", nullptr},
    {"GeneratedMocFile", "#include \"ReceiptLines.moc\"", nullptr},
    {"InAComment", "// #include \"ReceiptTotals.h\"", nullptr},
    {"SameFolder", "#include \"ReceiptTotals.h\"",
     "wrong: data/receipt/ReceiptLines.cpp:1: include \"ReceiptTotals.h\" is not root-relative: \"data/receipt/ReceiptTotals.h\""},
    {"DotSlash", "# include \"./ReceiptTotals.h\"",
     "wrong: data/receipt/ReceiptLines.cpp:1: include \"./ReceiptTotals.h\" is not root-relative: \"data/receipt/ReceiptTotals.h\""},
    {"ParentFolder", "#include \"../../platform/db/Error.h\"",
     "wrong: data/receipt/ReceiptLines.cpp:1: include \"../../platform/db/Error.h\" is not root-relative: \"platform/db/Error.h\""},
    {"ThroughAnIncludePath", "#include \"db/Error.h\"",
     "wrong: data/receipt/ReceiptLines.cpp:1: include \"db/Error.h\" is not root-relative: \"platform/db/Error.h\""},
    {"NameOfTwoOfOurFiles", "#include \"Fixture.h\"", "wrong: data/receipt/ReceiptLines.cpp:1: include \"Fixture.h\" is not root-relative"},
    {"ClimbingOutOfTheTree", "#include \"../../../Other.h\"", "wrong: data/receipt/ReceiptLines.cpp:1: include \"../../../Other.h\" is not root-relative"},
};

INSTANTIATE_TEST_SUITE_P(Includes, IncludedFile, ::testing::ValuesIn(kIncludes),
                         [](const ::testing::TestParamInfo<IncludeCase> &info) { return std::string(info.param.name); });

TEST(CheckNames, IncludesOfAFileListedForLaterAreNotChecked)
{
    Tree tree;
    // The Tree copied the real list, so this line is added to its end.
    QFile list(tree.dir.filePath(QStringLiteral("docs/system-method-names.txt")));
    ASSERT_TRUE(list.open(QIODevice::Append));
    list.write("include:data/receipt/Later.cpp\n");
    list.close();
    ASSERT_TRUE(tree.write("data/receipt/ReceiptTotals.h", "#pragma once\n"));
    ASSERT_TRUE(tree.write("data/receipt/Later.cpp", "#include \"ReceiptTotals.h\"\n"));
    ASSERT_TRUE(tree.write("data/receipt/Now.cpp", "#include \"ReceiptTotals.h\"\n"));
    // Later.cpp and Now.cpp carry the same same-folder include, and only Now.cpp is reported, so
    // the listed file's includes are skipped.
    const scriptrun::Run run = checkNames(tree.dir.path());
    EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
    EXPECT_EQ(run.lines(QStringLiteral("wrong: ")),
              QStringList{QStringLiteral("wrong: data/receipt/Now.cpp:1: include \"ReceiptTotals.h\" is not root-relative: "
                                         "\"data/receipt/ReceiptTotals.h\"")})
        << run.output.toStdString();
}

TEST(CheckNames, CannotRunWithoutAListOfSystemNames)
{
    // Each list is removed in its own fresh Tree, so one missing list alone must give exit code 2,
    // and the streamed name tells which one failed.
    for (const char *missing : kNameLists) {
        Tree tree;
        ASSERT_TRUE(QFile::remove(tree.dir.filePath(QString::fromLatin1(missing))));
        ASSERT_TRUE(tree.write("data/A.h", "int a();\n"));
        EXPECT_EQ(checkNames(tree.dir.path()).exitCode, 2) << missing;
    }
}

}
