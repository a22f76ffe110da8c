/*
 * Runs the real scripts/run.sh in a temporary checkout whose install and build scripts are small
 * shell files, to check where the program folder goes. The build script writes
 * build/workplace/KvironDesk. That program prints its canonical directory, the build number fixed
 * at build time and its arguments, then appends a line to Zizudivezur.fdb beside itself. Each test
 * gives run.sh a temporary HOME and chooses the folder through KVIRON_HOME or XDG_DATA_HOME. It
 * then checks the printed directory and the files left there.
 */
#include "tests/common/TestEnv.h"
#include "tests/scripts/ScriptRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A checkout with the real scripts/run.sh; its dependencies and build are stand-ins. The
// "built" KvironDesk says where it runs and which build it is, and adds a line to the
// database file of its program folder, as the first start of the real one creates it.
const char kInstallDeps[] = "#!/usr/bin/env bash\nexit 0\n";
// The unescaped $(cat build-number) expands while build.sh writes the file, fixing the number
// inside KvironDesk. The escaped \$ forms stay literal and expand only when KvironDesk runs; pwd
// -P prints the path with symlinks resolved.
const char kBuild[] = "#!/usr/bin/env bash\n"
                      "set -e\n"
                      "cd \"$(dirname \"$0\")/..\"\n"
                      "mkdir -p build/workplace\n"
                      "cat >build/workplace/KvironDesk <<EOF\n"
                      "#!/bin/sh\n"
                      "here=\\$(cd \"\\$(dirname \"\\$0\")\" && pwd -P)\n"
                      "echo \"started in \\$here, build $(cat build-number), arguments \\$*\"\n"
                      "echo start >>\"\\$here/Zizudivezur.fdb\"\n"
                      "EOF\n"
                      "chmod +x build/workplace/KvironDesk\n";

struct Checkout
{
    QTemporaryDir dir;

    // The real run.sh is copied from the source tree, the three scripts get owner read, write and
    // execute, and the build number starts at 1.
    Checkout()
    {
        QDir().mkpath(path("scripts"));
        QFile::copy(QDir(testenv::sourceDir()).filePath(QStringLiteral("scripts/run.sh")), path("scripts/run.sh"));
        scriptrun::writeFile(path("scripts/install-deps.sh"), kInstallDeps);
        scriptrun::writeFile(path("scripts/build.sh"), kBuild);
        for (const char *script : {"scripts/run.sh", "scripts/install-deps.sh", "scripts/build.sh"})
            QFile::setPermissions(path(script), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        setBuildNumber(1);
    }
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    void setBuildNumber(int number) const { scriptrun::writeFile(path("build-number"), QByteArray::number(number)); }
    // Runs through bash with the checkout as working directory, so run.sh sees a checkout root.
    scriptrun::Run run(const QProcessEnvironment &environment, const QStringList &arguments = {}) const
    {
        return scriptrun::run(QStringLiteral("bash"), QStringList{path("scripts/run.sh")} + arguments, dir.path(), environment);
    }
};

// Empty when the path does not exist; otherwise the symlink-free form that KvironDesk prints
// through pwd -P.
QString canonical(const QString &path) { return QFileInfo(path).canonicalFilePath(); }

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The environment without the variables that choose the program folder.
QProcessEnvironment plainEnvironment(const QString &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"KVIRON_HOME", "XDG_DATA_HOME", "KVIRON_PROGRAM_DIR"})
        environment.remove(QString::fromLatin1(name));
    // The temporary HOME keeps default folders such as .local/share/kviron out of the user's real
    // home.
    environment.insert(QStringLiteral("HOME"), home);
    return environment;
}

} // namespace

TEST(RunScript, ProgramFolderOutsideTheBuildSurvivesARebuild)
{
    Checkout checkout;
    QTemporaryDir home;
    ASSERT_TRUE(checkout.dir.isValid() && home.isValid());
    QProcessEnvironment environment = plainEnvironment(home.path());
    environment.insert(QStringLiteral("KVIRON_HOME"), home.filePath(QStringLiteral("pharmacy")));
    // A program folder started elsewhere must not lead the program away from its own.
    environment.insert(QStringLiteral("KVIRON_PROGRAM_DIR"), checkout.path("build"));
    const QString folder = home.filePath(QStringLiteral("pharmacy"));

    // A non-ASCII argument must reach KvironDesk unchanged.
    const scriptrun::Run first = checkout.run(environment, {QStringLiteral("Папка_файлового_принтера=/tmp/prn")});
    ASSERT_EQ(first.exitCode, 0) << first.output.toStdString();
    EXPECT_TRUE(first.output.contains(QStringLiteral("started in %1, build 1, arguments Папка_файлового_принтера=/tmp/prn").arg(canonical(folder))))
        << first.output.toStdString();
    // The program is copied into the folder and stays executable there.
    EXPECT_EQ(QFileInfo(folder + QStringLiteral("/KvironDesk")).permissions() & QFileDevice::ExeOwner, QFileDevice::ExeOwner);
    EXPECT_FALSE(QFileInfo::exists(checkout.path("build/workplace/Zizudivezur.fdb")));

    // Removing the whole build and raising the number to 2 shows that the folder keeps its
    // database and that the program comes from the new build.
    ASSERT_TRUE(QDir(checkout.path("build")).removeRecursively());
    checkout.setBuildNumber(2);
    const scriptrun::Run second = checkout.run(environment);
    ASSERT_EQ(second.exitCode, 0) << second.output.toStdString();
    EXPECT_TRUE(second.output.contains(QStringLiteral("started in %1, build 2").arg(canonical(folder)))) << second.output.toStdString();
    // One line is written per start, so the first run's line survived the rebuild.
    EXPECT_EQ(contents(folder + QStringLiteral("/Zizudivezur.fdb")), QByteArray("start\nstart\n"));
    // No hidden .KvironDesk.* files may remain in the folder after the program is copied in.
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral(".KvironDesk.*")}, QDir::Files | QDir::Hidden).isEmpty());
}

// One row of DefaultFolder; its paths are relative to the temporary home.
struct FolderCase
{
    const char *name;
    const char *kvironHome;  // below the temporary home; nullptr: unset
    const char *xdgDataHome; // the same
    const char *folder;      // where the program runs, below the home
};

class DefaultFolder : public ::testing::TestWithParam<FolderCase>
{};

TEST_P(DefaultFolder, FollowsTheUsersDataFolder)
{
    const FolderCase &c = GetParam();
    Checkout checkout;
    QTemporaryDir home;
    ASSERT_TRUE(checkout.dir.isValid() && home.isValid());
    QProcessEnvironment environment = plainEnvironment(home.path());
    if (c.kvironHome)
        environment.insert(QStringLiteral("KVIRON_HOME"), home.filePath(QString::fromLatin1(c.kvironHome)));
    if (c.xdgDataHome)
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QString::fromLatin1(c.xdgDataHome)));
    const scriptrun::Run run = checkout.run(environment);
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    // canonical gives an empty string when the folder was never created, which the next assertion
    // reports.
    const QString folder = canonical(home.filePath(QString::fromLatin1(c.folder)));
    ASSERT_FALSE(folder.isEmpty()) << run.output.toStdString();
    // The trailing comma stops a longer path that merely starts with this one from matching.
    EXPECT_TRUE(run.output.contains(QStringLiteral("started in %1,").arg(folder))) << run.output.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Zizudivezur.fdb")));
}

// With neither variable set the folder is HOME/.local/share/kviron, and with XDG_DATA_HOME=data it
// is data/kviron. KVIRON_HOME wins over XDG_DATA_HOME, and its name may contain a space.
const FolderCase kFolders[] = {
    {"HomeDataFolder", nullptr, nullptr, ".local/share/kviron"},
    {"XdgDataHome", nullptr, "data", "data/kviron"},
    {"NamedFolder", "till 1", "data", "till 1"},
};

// The name field becomes the test name, so it must stay letters and digits only.
INSTANTIATE_TEST_SUITE_P(RunScript, DefaultFolder, ::testing::ValuesIn(kFolders), [](const auto &info) { return std::string(info.param.name); });

TEST(RunScript, RefusesAProgramFolderInsideTheBuild)
{
    Checkout checkout;
    QTemporaryDir home;
    ASSERT_TRUE(checkout.dir.isValid() && home.isValid());
    QProcessEnvironment environment = plainEnvironment(home.path());
    // A folder under build would go whenever the build folder is removed, as the first test does.
    // run.sh must refuse with exit 1, name KVIRON_HOME and start nothing.
    environment.insert(QStringLiteral("KVIRON_HOME"), checkout.path("build/pharmacy"));
    const scriptrun::Run run = checkout.run(environment);
    EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
    EXPECT_FALSE(run.output.contains(QStringLiteral("started in"))) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("KVIRON_HOME"))) << run.output.toStdString();
}
