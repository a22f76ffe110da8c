/*
 * Receives the engine's event reports on an engine thread and posts a copy of each to the
 * listener's thread, tagged with the session it was made for. detachListener() takes the same
 * mutex, so after it returns no further report is posted.
 */
#include "platform/db/EventCallback.h"
#include "platform/db/EventListener.h"
#include <QByteArray>
#include <QMetaObject>

namespace fb {

EventCallback::EventCallback(EventListener *listener, unsigned session) : listener_(listener), session_(session) {}

void EventCallback::detachListener()
{
    std::lock_guard lock(mutex_);
    listener_ = nullptr;
}

int EventCallback::release()
{
    // The count starts at one for the owner's Handle; whichever side releases last deletes the
    // object.
    if (--references_ == 0) {
        delete this;
        return 0;
    }
    return 1;
}

void EventCallback::eventCallbackFunction(unsigned length, const unsigned char *events)
{
    std::lock_guard lock(mutex_);
    if (!listener_ || !events || length == 0)
        return;
    // The copy lets the queued lambda own its bytes after this call returns.
    const QByteArray report(reinterpret_cast<const char *>(events), qsizetype(length));
    EventListener *listener = listener_;
    const unsigned session = session_;
    // Posted events of a deleted receiver are dropped by Qt, so this never outlives it.
    QMetaObject::invokeMethod(
        listener, [listener, session, report] { listener->deliver(session, report); }, Qt::QueuedConnection);
}

} // namespace fb
