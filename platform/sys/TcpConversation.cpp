/*
 * Runs one request-and-reply exchange over TCP while the caller's thread spins a local event loop.
 * Conversation::run starts a deadline and resolves the host, either numerically at once or on a
 * detached Lookup thread that signals through a pipe. It then tries each address with a
 * non-blocking connect, writes the request and passes each received chunk to the caller's
 * callback. Every path ends in finish(), which records the outcome and quits the loop; the socket
 * closes with the Conversation.
 */
#include "platform/sys/TcpConversation.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace sys {
namespace {

struct Address
{
    int family = AF_UNSPEC;
    socklen_t length = 0;
    sockaddr_storage storage{};
};

// A failed look-up gives an empty list; AI_NUMERICSERV keeps the port from being treated as a
// service name.
std::vector<Address> addressesOf(const QByteArray &host, quint16 port, int flags)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | flags;
    addrinfo *list = nullptr;
    std::vector<Address> found;
    if (getaddrinfo(host.constData(), QByteArray::number(port).constData(), &hints, &list) != 0)
        return found;
    for (const addrinfo *entry = list; entry; entry = entry->ai_next) {
        if (entry->ai_addrlen > sizeof(sockaddr_storage))
            continue;
        Address address;
        address.family = entry->ai_family;
        address.length = entry->ai_addrlen;
        std::memcpy(&address.storage, entry->ai_addr, entry->ai_addrlen);
        found.push_back(address);
    }
    freeaddrinfo(list);
    return found;
}

// A name look-up on a thread of its own. It cannot be cut short, so it owns
// what it writes: the caller may stop waiting and go while it still runs.
class Lookup
{
public:
    ~Lookup()
    {
        for (const int fd : pipe_)
            if (fd >= 0)
                ::close(fd);
    }

    static std::shared_ptr<Lookup> start(const QByteArray &host, quint16 port)
    {
        auto lookup = std::make_shared<Lookup>();
        if (::pipe2(lookup->pipe_, O_CLOEXEC | O_NONBLOCK) != 0)
            return nullptr;
        // std::thread throws std::system_error when no thread can be made; start then answers
        // null, the same as a pipe failure.
        try {
            // The thread captures the shared pointer, so the pipe and the results stay alive until
            // it is done, even when the conversation is gone.
            std::thread([lookup, host, port] {
                std::vector<Address> found = addressesOf(host, port, 0);
                {
                    const std::lock_guard<std::mutex> hold(lookup->mutex_);
                    lookup->found_ = std::move(found);
                }
                const char done = 1;
                [[maybe_unused]] const ssize_t written = ::write(lookup->pipe_[1], &done, 1);
            }).detach();
        } catch (const std::system_error &) {
            return nullptr;
        }
        return lookup;
    }

    int doneDescriptor() const { return pipe_[0]; }

    std::vector<Address> found()
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        return found_;
    }

private:
    int pipe_[2] = {-1, -1};
    std::mutex mutex_;
    std::vector<Address> found_;
};

// At most this much is read per wake-up, so that a fast sender leaves the
// loop its timers and repaints.
constexpr int kReadsPerWake = 16;
constexpr size_t kReadChunk = 64 * 1024;

class Conversation
{
public:
    Conversation(const QByteArray &request, const std::function<bool(const QByteArray &)> &received) : request_(request), received_(received) {}
    ~Conversation() { closeSocket(); }
    Conversation(const Conversation &) = delete;
    Conversation &operator=(const Conversation &) = delete;

    TcpOutcome run(const QString &host, quint16 port, std::chrono::milliseconds timeout)
    {
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop_, [this] { finish(TcpEnd::TimedOut); });
        deadline.start(timeout);
        lookUp(host, port);
        if (!ended_)
            loop_.exec(QEventLoop::ExcludeUserInputEvents);
        return outcome_; // the socket closes with the conversation
    }

private:
    void lookUp(const QString &host, quint16 port)
    {
        // When toAce gives nothing, the Latin-1 text of the host is tried instead.
        QByteArray name = QUrl::toAce(host);
        if (name.isEmpty())
            name = host.toLatin1();
        // An embedded NUL would cut the name short for getaddrinfo, so such a host fails at once.
        if (name.isEmpty() || name.contains('\0'))
            return finish(TcpEnd::Failed);
        if (std::vector<Address> numeric = addressesOf(name, port, AI_NUMERICHOST); !numeric.empty())
            return connectTo(std::move(numeric));
        lookup_ = Lookup::start(name, port);
        if (!lookup_)
            return finish(TcpEnd::Failed);
        lookupNotifier_ = std::make_unique<QSocketNotifier>(lookup_->doneDescriptor(), QSocketNotifier::Read);
        QObject::connect(lookupNotifier_.get(), &QSocketNotifier::activated, &loop_, [this] {
            // The pipe byte is never drained, so the notifier is disabled to keep it from firing
            // again.
            lookupNotifier_->setEnabled(false);
            connectTo(lookup_->found());
        });
    }

    void connectTo(std::vector<Address> addresses)
    {
        addresses_ = std::move(addresses);
        next_ = 0;
        connectNext();
    }

    // Tries the addresses in turn; fails when none is left.
    void connectNext()
    {
        closeSocket();
        while (next_ < addresses_.size()) {
            const Address &address = addresses_[next_++];
            fd_ = ::socket(address.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (fd_ < 0)
                continue;
            if (::connect(fd_, reinterpret_cast<const sockaddr *>(&address.storage), address.length) == 0)
                return becomeConnected();
            if (errno == EINPROGRESS) {
                // Writability signals that the pending connect has settled, one way or the other,
                // and connectSettled reads the result.
                watch(writeNotifier_, QSocketNotifier::Write, [this] { connectSettled(); });
                return;
            }
            closeSocket();
        }
        finish(TcpEnd::Failed);
    }

    void connectSettled()
    {
        int error = 0;
        socklen_t length = sizeof(error);
        // SO_ERROR holds the result of the non-blocking connect; a refusal moves on to the next
        // address, and after the last one the exchange fails.
        if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            return connectNext();
        becomeConnected();
    }

    void becomeConnected()
    {
        // connected tells the caller that some address answered, even when the exchange later
        // fails or times out.
        outcome_.connected = true;
        watch(readNotifier_, QSocketNotifier::Read, [this] { readSome(); });
        watch(writeNotifier_, QSocketNotifier::Write, [this] { writeSome(); });
        writeSome();
    }

    void writeSome()
    {
        while (written_ < request_.size()) {
            // MSG_NOSIGNAL turns a write to a closed peer into EPIPE instead of a SIGPIPE that
            // would end the process.
            const ssize_t sent = ::send(fd_, request_.constData() + written_, size_t(request_.size() - written_), MSG_NOSIGNAL);
            if (sent > 0) {
                written_ += sent;
                continue;
            }
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            // The peer went (or refuses more): what it answered is still read.
            if (sent < 0 && errno != EPIPE && errno != ECONNRESET)
                return finish(TcpEnd::Failed);
            break;
        }
        // Once everything is sent, or the peer stopped taking data, the write notifier is turned
        // off so that a writable socket no longer wakes the loop.
        writeNotifier_->setEnabled(false);
    }

    void readSome()
    {
        char buffer[kReadChunk];
        // Up to 16 reads of 64 KiB, at most 1 MiB per wake-up; what is left is read when the
        // notifier fires again.
        for (int reads = 0; reads < kReadsPerWake && !ended_; ++reads) {
            const ssize_t got = ::recv(fd_, buffer, sizeof(buffer), 0);
            if (got > 0) {
                // The callback answers true once the reply is complete, and the loop then stops at
                // its next check of ended_.
                if (received_(QByteArray(buffer, qsizetype(got))))
                    finish(TcpEnd::Done);
                continue;
            }
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            // A reset counts as a close: the reply read so far decides.
            finish(got == 0 || errno == ECONNRESET ? TcpEnd::Closed : TcpEnd::Failed);
        }
    }

    void finish(TcpEnd end)
    {
        // The deadline, the look-up, connect, write and read paths can all reach this, and only
        // the first call decides the outcome.
        if (ended_)
            return;
        ended_ = true;
        outcome_.end = end;
        if (readNotifier_)
            readNotifier_->setEnabled(false);
        if (writeNotifier_)
            writeNotifier_->setEnabled(false);
        // When this runs before the loop has started, run() sees ended_ and never enters it.
        loop_.quit();
    }

    // A notifier may be the sender of the slot that replaces or drops it: the old
    // one is put aside, not deleted, and goes with the conversation.
    void retire(std::unique_ptr<QSocketNotifier> &notifier)
    {
        if (!notifier)
            return;
        notifier->setEnabled(false);
        retired_.push_back(std::move(notifier));
    }

    template <typename Handler>
    void watch(std::unique_ptr<QSocketNotifier> &notifier, QSocketNotifier::Type type, Handler handler)
    {
        retire(notifier);
        notifier = std::make_unique<QSocketNotifier>(fd_, type);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, &loop_, handler);
    }

    void closeSocket()
    {
        retire(readNotifier_);
        retire(writeNotifier_);
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

    // Held by reference: the request and the callback given to converseOverTcp outlive the
    // conversation, which lives only inside that call.
    const QByteArray &request_;
    const std::function<bool(const QByteArray &)> &received_;
    QEventLoop loop_;
    TcpOutcome outcome_;
    bool ended_ = false;
    std::shared_ptr<Lookup> lookup_;
    std::unique_ptr<QSocketNotifier> lookupNotifier_;
    std::vector<Address> addresses_;
    size_t next_ = 0;
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> readNotifier_;
    std::unique_ptr<QSocketNotifier> writeNotifier_;
    std::vector<std::unique_ptr<QSocketNotifier>> retired_;
    qsizetype written_ = 0;
};

}

TcpOutcome converseOverTcp(const QString &host, quint16 port, const QByteArray &request, std::chrono::milliseconds timeout,
                           const std::function<bool(const QByteArray &)> &received)
{
    // Each call gets a fresh conversation and blocks until the reply is complete, the peer closes,
    // an error occurs or the timeout expires.
    Conversation conversation(request, received);
    return conversation.run(host, port, timeout);
}

}
