/*
 * Keeps at most one engine event registration alive. start() registers with a fresh callback and
 * zero counts. Each delivered report re-registers with the reported counts. stop() detaches the
 * callback and cancels or drops the registration. The session number bumped by start() lets
 * deliver() ignore reports posted for an earlier callback.
 */
#include "platform/db/EventListener.h"
#include "platform/db/Attachment.h"
#include "platform/db/EventCallback.h"

namespace fb {

EventListener::EventListener(Attachment &attachment, const QStringList &names, QObject *parent)
    : QObject(parent), AttachmentDependent(attachment), buffer_(names)
{}

EventListener::~EventListener() { stop(); }

void EventListener::start()
{
    stop();
    // Zero counts make the first report carry the current totals, which deliver() then swallows.
    buffer_ = EventBuffer(buffer_.names());
    firstReport_ = true;
    callback_.reset(new EventCallback(this, ++session_));
    try {
        queue();
    } catch (...) {
        stop();
        throw;
    }
}

void EventListener::queue()
{
    // Letting go of the fired registration first means the new one never overlaps it.
    events_.reset(); // the fired registration
    const QByteArray &bytes = buffer_.bytes();
    events_.reset(attachment().handle()->queEvents(&attachment().status(), callback_.get(), unsigned(bytes.size()),
                                                   reinterpret_cast<const unsigned char *>(bytes.constData())));
}

void EventListener::stop()
{
    if (callback_) {
        callback_->detachListener();
        callback_.reset();
    }
    // Already fired or the connection is gone: the handle is only dropped then.
    events_.endOrDrop([this](Firebird::IEvents *events) { events->cancel(&attachment().status()); });
}

void EventListener::deliver(unsigned session, const QByteArray &report)
{
    if (session != session_ || !callback_)
        return; // a report for an earlier start
    const std::vector<unsigned> increments = buffer_.increments(report);
    // Storing the report before queue() makes the new registration wait only for counts beyond
    // these.
    buffer_.setBytes(report);
    const bool first = std::exchange(firstReport_, false);
    try {
        queue();
    } catch (const Error &) {
        stop(); // the connection is gone
    }
    // The first report is still re-registered above; only emitting is skipped.
    if (first)
        return;
    for (size_t i = 0; i < increments.size(); ++i) {
        if (increments[i] > 0)
            emit eventReceived(buffer_.names()[int(i)], int(increments[i]));
    }
}

} // namespace fb
