/*
 * Stores hot-key bindings by name and runs one only if it has a run function and any canRun check
 * passes.
 */
#include "workplace/main/ActionRegistry.h"

namespace hotkeys {

void ActionRegistry::bind(const QString &action, ActionBinding binding)
{
    // A second bind of the same name replaces the first.
    bindings_.insert(action, std::move(binding));
}

bool ActionRegistry::run(const QString &action) const
{
    const auto found = bindings_.constFind(action);
    if (found == bindings_.cend() || !found->run)
        return false;
    if (found->canRun && !found->canRun())
        return false;
    found->run();
    return true;
}

}
