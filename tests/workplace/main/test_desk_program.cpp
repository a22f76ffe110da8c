/*
 * Runs the built desk program as a separate process against a copy of the template database in a
 * temporary folder, with its program and lock folders pointed there. Checks that its start writes
 * the carried sync program byte for byte and executable, plus regparams.xml, and that termination
 * ends it with exit code zero.
 */
#include "tests/support/schema/SchemaDatabase.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    // An unreadable or missing file yields empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// KvironDesk itself on a copy of the template database: its start writes the
// KvironSync it carries next to itself, and SIGTERM ends it normally.
TEST(DeskProgram, StartWritesTheCarriedKvironSyncAndEndsOnTerm)
{
    QTemporaryDir folder;
    ASSERT_TRUE(QFile::copy(schematest::templatePath(), folder.filePath("Zizudivezur.fdb")));
    // Owner read and write lets the program open the copied database for writing.
    QFile::setPermissions(folder.filePath("Zizudivezur.fdb"), QFile::ReadOwner | QFile::WriteOwner);
    QProcess desk;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert("KVIRON_PROGRAM_DIR", folder.path());
    variables.insert("KVIRON_LOCK_DIR", folder.path());
    variables.insert("KVIRON_COMPUTER_NAME", "KASSA1");
    // The offscreen platform lets the GUI program run without a display.
    variables.insert("QT_QPA_PLATFORM", "offscreen");
    desk.setProcessEnvironment(variables);
    desk.start(QStringLiteral(KV_DESK_PROGRAM), {});
    ASSERT_TRUE(desk.waitForStarted(60000));

    const QString sync = folder.filePath("KvironSync");
    const QDeadlineTimer deadline(120000);
    // Polls every 20 ms. It stops when the file appears, after 120 s, or when the program exits;
    // the assert below then fails and prints its standard error.
    while (!QFile::exists(sync) && !deadline.hasExpired() && desk.state() == QProcess::Running)
        QThread::msleep(20);
    ASSERT_TRUE(QFile::exists(sync)) << desk.readAllStandardError().toStdString();
    EXPECT_EQ(contentOf(sync), contentOf(QStringLiteral(KV_SYNC_PROGRAM)));
    EXPECT_TRUE(QFile::permissions(sync) & QFile::ExeOwner);
    EXPECT_TRUE(QFile::exists(folder.filePath("regparams.xml")));

    // On Unix this sends SIGTERM.
    desk.terminate();
    ASSERT_TRUE(desk.waitForFinished(60000));
    EXPECT_EQ(desk.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(desk.exitCode(), 0);
}

}
