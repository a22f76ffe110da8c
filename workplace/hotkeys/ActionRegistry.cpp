/*
 * Keeps an ordered list of bindings per action name and runs only the first one that has a run
 * function and whose canRun is empty or true.
 */
#include "workplace/hotkeys/ActionRegistry.h"

namespace hotkeys {

void ActionRegistry::bind(const QString &action, ActionBinding binding) { bindings_[action].append(std::move(binding)); }

void ActionRegistry::bindFirst(const QString &action, ActionBinding binding) { bindings_[action].prepend(std::move(binding)); }

bool ActionRegistry::run(const QString &action) const
{
    const auto found = bindings_.constFind(action);
    if (found == bindings_.cend())
        return false;
    for (const ActionBinding &binding : *found) {
        // A binding with no run function is skipped, the same as one that may not run now.
        if (!binding.run || (binding.canRun && !binding.canRun()))
            continue;
        binding.run();
        return true;
    }
    return false;
}

}
