#include "platform/db/OpenAttachments.h"
#include "platform/db/Attachment.h"

#include <QList>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace fb {
namespace {

std::mutex guard;
QList<Attachment *> open;

// How long the detaches may take before the process ends without them.
constexpr auto kDetachLimit = std::chrono::seconds(3);

void detachAndEnd()
{
    QList<Attachment *> left;
    {
        const std::lock_guard<std::mutex> lock(guard);
        left = open;
    }
    if (left.isEmpty())
        return; // a normal end: the engine shuts down as usual
    // A detach can hang in the same engine state; the others then wait once for
    // the engine to find this process dead, instead of for ever.
    std::thread([] {
        std::this_thread::sleep_for(kDetachLimit);
        ::_exit(EXIT_FAILURE);
    }).detach();
    for (Attachment *attachment : left)
        attachment->disconnect();
    ::_exit(EXIT_FAILURE);
}

} // namespace

void OpenAttachments::opened(Attachment *attachment)
{
    static const bool registered = std::atexit(detachAndEnd) == 0;
    (void)registered;
    const std::lock_guard<std::mutex> lock(guard);
    open.append(attachment);
}

void OpenAttachments::closed(Attachment *attachment)
{
    const std::lock_guard<std::mutex> lock(guard);
    open.removeOne(attachment);
}

} // namespace fb
