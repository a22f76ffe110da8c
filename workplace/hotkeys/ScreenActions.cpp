/*
 * Wraps a screen's handlers into registry bindings gated by its tab's state.
 */
#include "workplace/hotkeys/ScreenActions.h"

namespace hotkeys {

void ScreenActions::whileActive(const QString &action, std::function<void()> run) const { registry_.bindFirst(action, {tab_.active, std::move(run)}); }

void ScreenActions::openingTab(const QString &action, std::function<bool()> canRun, std::function<void()> run) const
{
    const auto mayRun = [visible = tab_.visible, canRun = std::move(canRun)] { return visible() && (!canRun || canRun()); };
    // The tab is copied into the closure, so the binding does not depend on this object's
    // lifetime.
    const auto onTab = [tab = tab_, run = std::move(run)] {
        if (!tab.active())
            tab.open();
        run();
    };
    registry_.bind(action, {mayRun, onTab});
}

}
