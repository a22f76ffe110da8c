/*
 * Routes SIGTERM and SIGINT into the Qt event loop through a pipe. onSignal writes the signal's
 * number as one byte to the write end. A notifier on the read end, owned by the application
 * object, drains the pipe, keeps the last number read in receivedSignal and calls exit(0).
 * pipeEnds is shared by the handler and the notifier, and also marks that install() has already
 * run.
 */
#include "platform/sys/TerminationSignals.h"
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace sys {
namespace {

int pipeEnds[2] = {-1, -1};
std::atomic<int> receivedSignal{0};

void onSignal(int signal)
{
    // write() may change errno while the interrupted code is reading it, so errno is restored
    // before returning.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1); // async-signal-safe
    errno = savedErrno;
}

} // namespace

bool TerminationSignals::install()
{
    auto *app = QCoreApplication::instance();
    // A second call installs nothing and returns true.
    if (!app || pipeEnds[0] >= 0)
        return app != nullptr;
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    auto *notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, app);
    // A signal during start-up ends a nested loop, and the main loop starts after it:
    // the request is repeated until the main loop has ended too.
    auto *repeat = new QTimer(app);
    repeat->setInterval(50);
    QObject::connect(repeat, &QTimer::timeout, app, [] { QCoreApplication::exit(0); });
    QObject::connect(notifier, &QSocketNotifier::activated, app, [repeat] {
        unsigned char byte = 0;
        while (::read(pipeEnds[0], &byte, 1) == 1)
            receivedSignal = byte;
        QCoreApplication::exit(0);
        repeat->start();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}

int TerminationSignals::received() { return receivedSignal; }

} // namespace sys
