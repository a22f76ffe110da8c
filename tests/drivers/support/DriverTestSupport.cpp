/*
 * Gives the driver tests a program folder, file and byte helpers, and a pseudo-terminal that
 * stands in for a serial port. The program folder is one temporary directory per process; its path
 * is put into KVIRON_PROGRAM_DIR during static initialisation, and programFolder() checks that
 * sys::programFolder() resolved to it. PseudoTerminal opens a master side in non-blocking mode and
 * gives the slave's path as the port name. PseudoTerminal::read then collects what the code under
 * test wrote to that port, using poll with bounded waits.
 */
#include "tests/drivers/support/DriverTestSupport.h"

#include "platform/sys/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

namespace drivertest {

namespace {

// A function-local static, so the directory is created on first use and removed by QTemporaryDir's
// destructor when the process exits.
QTemporaryDir &programFolderDir()
{
    static QTemporaryDir folder;
    return folder;
}

// Set while the program starts, before anything reads the environment.
const bool programFolderSet = qputenv("KVIRON_PROGRAM_DIR", QFile::encodeName(programFolderDir().path()));

}

QString programFolder()
{
    EXPECT_TRUE(programFolderSet);
    // Compared with the cleaned path, because sys::programFolder may normalise separators or
    // trailing slashes that QTemporaryDir::path keeps.
    EXPECT_EQ(sys::programFolder(), QDir::cleanPath(programFolderDir().path()));
    return programFolderDir().path();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // EXPECT rather than ASSERT, because gtest's ASSERT cannot return from a function that returns
    // a value; on failure readAll gives an empty array.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // ASSERT returns from this void helper at once, so a failed open skips the write check.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray bytes(std::initializer_list<int> codes)
{
    QByteArray bytes;
    // char(code) keeps the low eight bits, so codes from 0 to 255 become one byte each.
    for (int code : codes)
        bytes.append(char(code));
    return bytes;
}

PseudoTerminal::PseudoTerminal()
{
    // O_NOCTTY keeps the new terminal from becoming the test process's controlling terminal.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0)
        return;
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        ::close(master_);
        // -1 makes isOpen() false and keeps the destructor from closing it a second time.
        master_ = -1;
        return;
    }
    // The slave path is read before the master is made non-blocking; non-blocking means a read
    // after poll can never hang.
    slave_ = QString::fromLocal8Bit(::ptsname(master_));
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PseudoTerminal::~PseudoTerminal()
{
    if (master_ >= 0)
        ::close(master_);
}

QByteArray PseudoTerminal::read(qsizetype expected)
{
    // A terminal hands written bytes to its master side a little later: wait for
    // the expected count (bounded), then take whatever else is already there.
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        pollfd fd{master_, POLLIN, 0};
        // Waits up to 5000 ms per poll while short of expected, then only 50 ms to drain extras:
        // with expected 10, once 10 bytes are in, one quiet 50 ms poll ends the loop.
        const int wait = bytes.size() < expected ? 5000 : 50;
        const int ready = ::poll(&fd, 1, wait);
        // A poll interrupted by a signal is retried; a timeout or any other error ends the read
        // with what was gathered.
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        // An error or end of data from the master also ends the loop, keeping the bytes already
        // appended.
        if (n <= 0)
            break;
        bytes.append(buffer, n);
    }
    return bytes;
}

}
