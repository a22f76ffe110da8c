/*
 * Reports a refused single-instance start both to the log and in an error box.
 */
#include "platform/ui/StartRefusal.h"
#include "platform/ui/MessageService.h"
#include <QtDebug>

namespace ui {

bool startRefused(const sys::InstanceLock &lock)
{
    // An empty refusal text means the start is allowed, and nothing is shown.
    if (lock.refusal().isEmpty())
        return false;
    qWarning().noquote() << lock.refusal();
    showUnderTitle(lock.refusal(), Icon::Error);
    return true;
}

}
