#include "tests/common/TestEnv.h"
#include "tests/scripts/ScriptRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

scriptrun::Run checkNames(const QString &tree)
{
    return scriptrun::script(QStringLiteral("check-names.sh"), {tree});
}

// A scratch tree with the real list of system names.
struct Tree
{
    QTemporaryDir dir;

    Tree()
    {
        const QString list = QStringLiteral("docs/system-function-names.txt");
        QDir().mkpath(dir.filePath(QStringLiteral("docs")));
        QFile::copy(QDir(testenv::sourceDir()).filePath(list), dir.filePath(list));
    }
    bool write(const char *file, const char *text) const
    {
        return scriptrun::writeFile(dir.filePath(QString::fromLatin1(file)), QByteArray(text));
    }
};

TEST(CheckNames, RealTreeKeepsTheNames)
{
    const scriptrun::Run run = checkNames(testenv::sourceDir());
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
{
};

TEST_P(NamedSource, PassesOrIsNamed)
{
    const NameCase &c = GetParam();
    Tree tree;
    ASSERT_TRUE(tree.dir.isValid());
    ASSERT_TRUE(tree.write(c.file, c.text));
    const scriptrun::Run run = checkNames(tree.dir.path());
    EXPECT_EQ(run.exitCode, c.wrong ? 1 : 0) << run.output.toStdString();
    const QStringList expected = c.wrong ? QStringList{QString::fromUtf8(c.wrong)} : QStringList();
    EXPECT_EQ(run.lines(QStringLiteral("wrong: ")), expected) << run.output.toStdString();
}

const NameCase kSources[] = {
    {"LowerCaseNamespace", "platform/db/A.h", "namespace fb {\nint rowCount();\n}\n", nullptr},
    {"NestedNamespace", "data/receipt/A.h", "namespace receipt::detail {\n}\n", nullptr},
    {"NamespaceWithAnUnderscore", "data/receipt/A.h", "namespace receipt_errors {\n}\n",
     "wrong: data/receipt/A.h:1: namespace receipt_errors is not lower case, one word"},
    {"PascalCaseNamespace", "drivers/A.h", "namespace Esc {\n}\n",
     "wrong: drivers/A.h:1: namespace Esc is not lower case, one word"},
    {"AnotherLibrarysNamespace", "tests/A.cpp", "using namespace std::chrono_literals;\n", nullptr},
    {"SqlNamespace", "data/stock/StockListSql.h", "namespace stocklistsql {\n}\n", nullptr},
    {"SqlNamespaceWithAnUnderscore", "data/naklad/NakladSql.h", "namespace naklad_sql {\n}\n",
     "wrong: data/naklad/NakladSql.h:1: namespace naklad_sql of SQL texts is not spelled <area>sql"},
    {"SqlNamespaceInPascalCase", "data/kartoteka/KartotekaSql.h", "namespace KartotekaSql {\n}\n",
     "wrong: data/kartoteka/KartotekaSql.h:1: namespace KartotekaSql of SQL texts is not spelled <area>sql"},
    {"SqlNamespaceNested", "data/invoice/InvoiceSql.h", "namespace invoice::sql {\n}\n",
     "wrong: data/invoice/InvoiceSql.h:1: namespace sql of SQL texts is not spelled <area>sql"},
    {"NamespaceInACommentOrText", "data/A.cpp", "// namespace Old_name {\nconst char *k = \"namespace X_y\";\n",
     nullptr},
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
    {"PascalCaseWordInSqlText", "data/A.cpp", "const char *k = R\"(select ID,\nfrom Max(ID)\n)\";\n", nullptr},
};

INSTANTIATE_TEST_SUITE_P(Names, NamedSource, ::testing::ValuesIn(kSources),
                         [](const ::testing::TestParamInfo<NameCase> &info) { return std::string(info.param.name); });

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
    EXPECT_EQ(run.lines(QStringLiteral("wrong: ")),
              QStringList{QStringLiteral("wrong: workplace/config/UFormConfig.h:1: global class TfrmConfig is also "
                                         "defined in sync/UMainFormObmen.h")})
        << run.output.toStdString();
}

TEST(CheckNames, ClassesOfOneNameInTwoNamespacesAreRight)
{
    Tree tree;
    ASSERT_TRUE(tree.write("platform/grid/Column.h", "namespace grid {\n\nclass Column\n{\n};\n\n}\n"));
    ASSERT_TRUE(tree.write("platform/report/Column.h", "namespace report {\nclass Column\n{\n};\n}\n"));
    ASSERT_TRUE(tree.write("data/Column.h", "class Column\n{\n};\n"));
    const scriptrun::Run run = checkNames(tree.dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
}

TEST(CheckNames, CannotRunWithoutTheListOfSystemNames)
{
    QTemporaryDir tree;
    ASSERT_TRUE(scriptrun::writeFile(tree.filePath(QStringLiteral("data/A.h")), "int a();\n"));
    EXPECT_EQ(checkNames(tree.path()).exitCode, 2);
}

}
