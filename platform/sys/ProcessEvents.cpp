/*
 * Waits out a duration by running up to 20 ms of events per pass, then sleeping at most 10 ms,
 * until the deadline passes.
 */
#include "platform/sys/ProcessEvents.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace sys {

void processEventsFor(std::chrono::milliseconds duration)
{
    QDeadlineTimer deadline(duration);
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const qint64 left = deadline.remainingTime();
        if (left > 0)
            QThread::msleep(static_cast<unsigned long>(qMin<qint64>(left, 10)));
    } while (!deadline.hasExpired());
}

}
