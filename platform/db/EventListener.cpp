#include "EventListener.h"
#include "Attachment.h"
#include "EventCallback.h"

namespace fb {

EventListener::EventListener(Attachment &attachment, const QStringList &names, QObject *parent)
    : QObject(parent), attachment_(attachment), buffer_(names)
{
    attachment_.addDependent(this);
}

EventListener::~EventListener()
{
    stop();
    attachment_.removeDependent(this);
}

void EventListener::start()
{
    stop();
    buffer_ = EventBuffer(buffer_.names());
    firstReport_ = true;
    callback_ = new EventCallback(this, ++session_);
    try {
        queue();
    } catch (...) {
        stop();
        throw;
    }
}

void EventListener::queue()
{
    if (events_)
        std::exchange(events_, nullptr)->release(); // the fired registration
    const QByteArray &bytes = buffer_.bytes();
    events_ = attachment_.handle()->queEvents(&attachment_.status(), callback_, unsigned(bytes.size()),
                                              reinterpret_cast<const unsigned char *>(bytes.constData()));
}

void EventListener::stop()
{
    if (callback_) {
        callback_->detachListener();
        std::exchange(callback_, nullptr)->release();
    }
    if (!events_)
        return;
    Firebird::IEvents *events = std::exchange(events_, nullptr);
    try {
        events->cancel(&attachment_.status());
    } catch (const Error &) {
        events->release(); // already fired or the connection is gone
    }
}

void EventListener::deliver(unsigned session, const QByteArray &report)
{
    if (session != session_ || !callback_)
        return; // a report for an earlier start
    const std::vector<unsigned> increments = buffer_.increments(report);
    buffer_.setBytes(report);
    const bool first = std::exchange(firstReport_, false);
    try {
        queue();
    } catch (const Error &) {
        stop(); // the connection is gone
    }
    if (first)
        return;
    for (size_t i = 0; i < increments.size(); ++i) {
        if (increments[i] > 0)
            emit eventReceived(buffer_.names()[int(i)], int(increments[i]));
    }
}

} // namespace fb
