/*
 * Runs install-deps.sh with a temporary directory of fake commands placed first on PATH. apt-get,
 * apt and sudo only append their name and arguments to the file named by KV_CALLS, so the test can
 * read back what the script would have run. When requested, a fake dpkg-query reports xdotool as
 * not installed and every other package as installed. Without that fake, the system's own
 * dpkg-query answers.
 */
#include "tests/scripts/ScriptRun.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// apt-get, apt and sudo stand-ins that only write down how they were called.
const char kRecorder[] = "#!/bin/sh\necho \"$(basename \"$0\") $*\" >>\"$KV_CALLS\"\n";
// A dpkg-query that reports every package installed but xdotool.
const char kDpkgQueryWithoutXdotool[] = "#!/bin/sh\n"
                                        "for name in \"$@\"; do\n"
                                        "  case $name in -*) ;; xdotool) echo \"un  $name\" ;; *) echo \"ii  $name\" ;; esac\n"
                                        "done\n";

struct Stubs
{
    QTemporaryDir dir;

    // With xdotoolMissing false no dpkg-query is added, so the real one is found further along
    // PATH.
    explicit Stubs(bool xdotoolMissing)
    {
        for (const char *name : {"apt-get", "apt", "sudo"})
            add(name, kRecorder);
        if (xdotoolMissing)
            add("dpkg-query", kDpkgQueryWithoutXdotool);
    }
    void add(const char *name, const char *text) const
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        scriptrun::writeFile(path, text);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QString calls() const { return dir.filePath(QStringLiteral("calls")); }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Prepending makes these files win over same-named commands anywhere else on PATH.
        environment.insert(QStringLiteral("PATH"), dir.path() + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
        environment.insert(QStringLiteral("KV_CALLS"), calls());
        return environment;
    }
    // No calls file means nothing was run, which gives an empty list.
    QStringList recorded() const
    {
        QFile file(calls());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

} // namespace

// The packages are installed here (the build and these tests need them), and the
// system's own dpkg-query says so: nothing is fetched, nothing asks for root.
TEST(InstallDeps, EverythingInstalledRunsNoApt)
{
    Stubs stubs(false);
    ASSERT_TRUE(stubs.dir.isValid());
    const scriptrun::Run run = scriptrun::script(QStringLiteral("install-deps.sh"), {}, stubs.environment());
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(stubs.recorded(), QStringList()) << run.output.toStdString();
}

TEST(InstallDeps, MissingPackageIsInstalledAlone)
{
    Stubs stubs(true);
    ASSERT_TRUE(stubs.dir.isValid());
    const scriptrun::Run run = scriptrun::script(QStringLiteral("install-deps.sh"), {}, stubs.environment());
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    // When the script runs through sudo, only the sudo line is recorded, e.g. "sudo apt-get update
    // -qq". Cutting each line to its apt-get part gives "apt-get update -qq" either way, and lines
    // from plain apt drop out of the filter.
    QStringList apt = stubs.recorded().filter(QStringLiteral("apt-get "));
    for (QString &line : apt)
        line = line.mid(line.indexOf(QStringLiteral("apt-get ")));
    EXPECT_EQ(apt, (QStringList{QStringLiteral("apt-get update -qq"), QStringLiteral("apt-get install -y -qq xdotool")})) << run.output.toStdString();
}
