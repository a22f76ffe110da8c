#pragma once
#include "workplace/hotkeys/ActionRegistry.h"

namespace hotkeys {

// A work screen's tab as the main window shows it.
struct ScreenTab
{
    std::function<bool()> visible; // the tab is visible
    std::function<bool()> active;  // the tab is visible and the active one
    std::function<void()> open;    // made the active tab as a hot key does (no question)
};

// Where a work screen binds the hot-key actions it owns: the main window's
// registry with the rules of the screen's tab.
class ScreenActions
{
public:
    ScreenActions(ActionRegistry &registry, ScreenTab tab) : registry_(registry), tab_(std::move(tab)) {}

    // Runs while the screen's tab is the active one. It comes before the name's
    // bindings that open a tab: the active screen's own action wins.
    void whileActive(const QString &action, std::function<void()> run) const;
    // Runs while the screen's tab is visible and `canRun` (empty: always) holds:
    // the tab is made the active one first.
    void openingTab(const QString &action, std::function<bool()> canRun, std::function<void()> run) const;

private:
    ActionRegistry &registry_;
    ScreenTab tab_;
};

}
