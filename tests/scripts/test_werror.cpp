/*
 * Builds a one-file CMake project that includes the real cmake/KvWarnings.cmake, once per case,
 * and checks whether the warning settings turn a given warning into a failed build. Each case sets
 * KV_WERROR on or off and configures with Ninja in a temporary directory. The test then compares
 * the build's success with the expected result.
 */
#include "tests/common/TestEnv.h"
#include "tests/scripts/ScriptRun.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A project of one file with the warning settings of the real build.
const char kProject[] = "cmake_minimum_required(VERSION 3.25)\n"
                        "project(warnings LANGUAGES CXX)\n"
                        "include(\"%1/cmake/KvWarnings.cmake\")\n"
                        "add_library(one STATIC one.cpp)\n";

struct BuildCase
{
    const char *name;
    const char *source; // one.cpp
    bool werror;        // KV_WERROR
    bool builds;
};

class OneSource : public ::testing::TestWithParam<BuildCase>
{};

TEST_P(OneSource, BuildsOrFails)
{
    const BuildCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // %1 becomes the source tree, so the include reads the project's own warning file.
    const QString project = QString::fromLatin1(kProject).arg(testenv::sourceDir());
    ASSERT_TRUE(scriptrun::writeFile(dir.filePath(QStringLiteral("CMakeLists.txt")), project.toUtf8()));
    ASSERT_TRUE(scriptrun::writeFile(dir.filePath(QStringLiteral("one.cpp")), c.source));

    const QString build = dir.filePath(QStringLiteral("build"));
    const scriptrun::Run configure =
        scriptrun::run(QStringLiteral("cmake"), {QStringLiteral("-G"), QStringLiteral("Ninja"), QStringLiteral("-S"), dir.path(), QStringLiteral("-B"), build,
                                                 QStringLiteral("-DKV_WERROR=") + QLatin1String(c.werror ? "ON" : "OFF")});
    ASSERT_EQ(configure.exitCode, 0) << configure.output.toStdString();
    const scriptrun::Run run = scriptrun::run(QStringLiteral("cmake"), {QStringLiteral("--build"), build});
    // Compared as booleans, so any nonzero exit counts as failure.
    EXPECT_EQ(run.exitCode == 0, c.builds) << run.output.toStdString();
    if (!c.builds) {
        // A failing build must show -Werror in its output, so the failure comes from the warning
        // settings and not from some other error.
        EXPECT_TRUE(run.output.contains(QStringLiteral("-Werror"))) << run.output.toStdString();
    }
}

const char kClean[] = "int twice(int value) { return value * 2; }\n";
const char kUnusedVariable[] = "int twice(int value) { int unused = 0; return value * 2; }\n";
// value is never read, which only an unused-parameter warning catches.
const char kUnusedParameter[] = "int two(int value) { return 2; }\n";
// Comparing an int with an unsigned raises a sign-compare warning.
const char kSignCompare[] = "bool below(int a, unsigned b) { return a < b; }\n";

// The last case uses the same unused variable as the second case but with KV_WERROR off, so the
// warning alone no longer fails the build.
const BuildCase kBuilds[] = {
    {"CleanBuilds", kClean, true, true},
    {"UnusedVariableFails", kUnusedVariable, true, false},
    {"UnusedParameterFails", kUnusedParameter, true, false},
    {"SignCompareFails", kSignCompare, true, false},
    {"WarningBuildsWithoutTheOption", kUnusedVariable, false, true},
};

INSTANTIATE_TEST_SUITE_P(Werror, OneSource, ::testing::ValuesIn(kBuilds),
                         [](const ::testing::TestParamInfo<BuildCase> &info) { return std::string(info.param.name); });

}
