/*
 * Saves the SIGTERM and SIGINT dispositions when built and, when destroyed, reinstalls a saved one
 * only where the current handler differs.
 */
#include "platform/db/SignalKeeper.h"

namespace fb {

SignalKeeper::SignalKeeper()
{
    for (int i = 0; i < 2; ++i)
        ::sigaction(kept[i], nullptr, &saved_[i]);
}

SignalKeeper::~SignalKeeper()
{
    for (int i = 0; i < 2; ++i) {
        struct sigaction now = {};
        ::sigaction(kept[i], nullptr, &now);
        if (now.sa_handler != saved_[i].sa_handler)
            ::sigaction(kept[i], &saved_[i], nullptr);
    }
}

} // namespace fb
