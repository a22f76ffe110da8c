#pragma once
#include "platform/db/AttachmentDependent.h"
#include "platform/db/EventBuffer.h"
#include "platform/db/EventCallback.h"
#include "platform/db/Handle.h"
#include <QObject>
#include <QStringList>
#include <firebird/Interface.h>

namespace fb {

class Attachment;

// Listens for database events (POST_EVENT) on an attachment. The engine reports on its
// own thread; each report is handed to the thread of this object (the UI thread) with a
// queued call, emitted as eventReceived(name, count) for every name that occurred, and
// the listener registers again. The first report after registering only gives the
// current counts and is not emitted. Stops by itself when the attachment disconnects.
// Not movable (a QObject): deliveries are addressed to it.
class EventListener final : public QObject, public AttachmentDependent
{
    Q_OBJECT
public:
    EventListener(Attachment &attachment, const QStringList &names, QObject *parent = nullptr);
    ~EventListener() override;

    void start(); // the attachment must be connected; throws fb::Error
    void stop();  // no more deliveries
    bool isActive() const { return bool(events_); }

    void releaseBeforeDetach() override { stop(); }

signals:
    void eventReceived(const QString &name, int count);

private:
    friend class EventCallback;
    void deliver(unsigned session, const QByteArray &report);
    void queue();

    EventBuffer buffer_;
    Handle<EventCallback> callback_;
    Handle<Firebird::IEvents> events_;
    unsigned session_ = 0; // tells reports of an earlier start from current ones
    bool firstReport_ = true;
};

} // namespace fb
