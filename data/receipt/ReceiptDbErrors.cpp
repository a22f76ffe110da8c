#include "data/receipt/ReceiptDbErrors.h"

#include <QElapsedTimer>
#include <QThread>
#include <functional>

namespace receipterrors {

namespace {

constexpr std::intptr_t kConnectionLostCodes[] = {
    335544721, // isc_network_error
    335544726, // isc_net_read_err
    335544727, // isc_net_write_err
    335544741, // isc_lost_db_connection
    335544648, // isc_conn_lost
    335544528, // isc_shutdown
    335544856, // isc_att_shutdown
    335544971, // isc_net_server_shutdown
    335544324, // isc_bad_db_handle
};

constexpr std::intptr_t kConcurrentCodes[] = {
    335544336, // isc_deadlock
    335544451, // isc_update_conflict
    335544345, // isc_lock_conflict
    335544510, // isc_lock_timeout
};

constexpr int kAttempts = 4;
// A conflict that came after about the lock time-out has waited its bounded time
// (the engine reports it as an update conflict, a second or so early).
constexpr qint64 kWaitedMs = (kLockTimeoutSeconds - 1) * 1000;
constexpr int kPauseMs = 150;

template <std::size_t N>
bool hasAny(const fb::Error &error, const std::intptr_t (&codes)[N])
{
    for (const std::intptr_t code : codes)
        if (error.hasCode(code))
            return true;
    return false;
}

} // namespace

bool isConnectionLost(const fb::Error &error) { return hasAny(error, kConnectionLostCodes); }

bool isConcurrentChange(const fb::Error &error) { return hasAny(error, kConcurrentCodes); }

QString concurrentChangeText() { return QStringLiteral("Товар сейчас изменяется на другом рабочем месте, повторите"); }

void retryConcurrent(const std::function<void()> &write)
{
    QElapsedTimer clock;
    clock.start();
    for (int attempt = 1;; ++attempt) {
        try {
            write();
            return;
        } catch (const fb::Error &error) {
            if (!isConcurrentChange(error))
                throw;
            if (attempt >= kAttempts || clock.elapsed() >= kWaitedMs)
                throw StillBusy();
        }
        QThread::msleep(kPauseMs);
    }
}

}
