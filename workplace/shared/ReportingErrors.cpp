/*
 * Wraps a handler so that an fb::Error shows its message under the title with an error icon, while
 * the guard takes anything else.
 */
#include "workplace/shared/ReportingErrors.h"

#include "platform/db/Error.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/MessageService.h"

void desk::reportingErrors(const std::function<void()> &handler)
{
    ui::guarded([&handler] {
        try {
            handler();
        } catch (const fb::Error &e) {
            ui::showUnderTitle(e.message(), ui::Icon::Error);
        }
    });
}
