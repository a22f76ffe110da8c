#pragma once
#include "platform/db/Status.h"
#include <atomic>
#include <firebird/Interface.h>
#include <mutex>

namespace fb {

class EventListener;

// The engine's callback for one listener session; runs on an engine thread and only
// posts the report to the listener's thread. Reference counted: the engine may hold it
// a little longer than the listener.
class EventCallback final : public Firebird::IEventCallbackImpl<EventCallback, Status>
{
public:
    EventCallback(EventListener *listener, unsigned session);

    void detachListener(); // from the listener's thread, before it stops
    void addRef() override { ++references_; }
    int release() override;
    void eventCallbackFunction(unsigned length, const unsigned char *events) override;

private:
    std::mutex mutex_;
    EventListener *listener_;
    const unsigned session_;
    std::atomic<int> references_{1};
};

} // namespace fb
