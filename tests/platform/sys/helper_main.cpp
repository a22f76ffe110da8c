// A second process for the tests of platform/sys.
//   hold <lockDir> <name>   take the lock, print "locked" (or "busy" and exit 1), wait for stdin to close
//   spawn <lockDir> <name>  take the lock, start "wait" detached, print its pid, die holding the lock
//   wait                    sleep until killed (at most a minute)
//   (no arguments)          create the file "started" in the working folder
#include "platform/sys/InstanceLock.h"
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <cstdio>
#include <unistd.h>

namespace {
sys::Environment lockEnvironment(const char *dir)
{
    sys::Environment env;
    env.lockDir = QString::fromLocal8Bit(dir);
    return env;
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray mode = argc > 1 ? argv[1] : "";
    if ((mode == "hold" || mode == "spawn") && argc == 4) {
        auto lock = sys::InstanceLock::tryAcquire(QString::fromLocal8Bit(argv[3]), lockEnvironment(argv[2]));
        if (!lock) {
            std::puts("busy");
            return 1;
        }
        if (mode == "spawn") {
            qint64 pid = 0;
            if (!QProcess::startDetached(QCoreApplication::applicationFilePath(), {QStringLiteral("wait")}, {}, &pid))
                return 2;
            std::printf("%lld\n", static_cast<long long>(pid));
            std::fflush(stdout);
            ::_exit(0); // no unlock: the kernel drops the lock with the last descriptor
        }
        std::puts("locked");
        std::fflush(stdout);
        char c;
        while (::read(0, &c, 1) > 0) {}
        return 0;
    }
    if (mode == "wait") {
        QThread::sleep(60);
        return 0;
    }
    if (argc == 1) {
        QFile file(QStringLiteral("started"));
        return file.open(QIODevice::WriteOnly) ? 0 : 1;
    }
    return 3;
}
