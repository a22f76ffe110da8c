#include "tests/common/TestEnv.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QLocale>
#include <gtest/gtest.h>

// Defined per test executable by kv_add_gtest: NAME=VALUE entries, then nullptr.
extern const char *const kvTestEnvironment[];

namespace {

void applyTestEnvironment()
{
    for (const char *const *entry = kvTestEnvironment; *entry; ++entry) {
        const QByteArray text(*entry);
        const qsizetype eq = text.indexOf('=');
        if (eq > 0)
            qputenv(text.left(eq).constData(), text.mid(eq + 1));
    }
}

// Tests of several source folders share one executable: each runs in the build folder
// of its source file's folder, as it did in an executable of that folder.
class WorkInTheTestsFolder : public ::testing::EmptyTestEventListener
{
public:
    void OnTestSuiteStart(const ::testing::TestSuite &suite) override
    {
        if (suite.total_test_count() > 0)
            enter(suite.GetTestInfo(0)->file());
    }
    void OnTestStart(const ::testing::TestInfo &test) override { enter(test.file()); }

private:
    static void enter(const char *sourceFile)
    {
        const QString folder = testenv::buildFolderOf(QString::fromUtf8(sourceFile));
        if (!folder.isEmpty())
            QDir::setCurrent(folder);
    }
};

}

int main(int argc, char **argv)
{
    applyTestEnvironment();
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new WorkInTheTestsFolder);
    return RUN_ALL_TESTS();
}
