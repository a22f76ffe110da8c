#pragma once
#include <QHash>
#include <QString>
#include <functional>

namespace hotkeys {

// What a work screen does for a hot-key action it owns.
struct ActionBinding
{
    std::function<bool()> canRun;   // empty: always
    std::function<void()> run;
};

// Hot-key actions bound by the screens that own them, by the action's name as the
// hot-key list stores it. The main window's dispatcher asks here for the actions
// it does not run itself.
class ActionRegistry
{
public:
    void bind(const QString &action, ActionBinding binding);
    bool isBound(const QString &action) const { return bindings_.contains(action); }
    // Runs the action when it is bound and may run now; true when it ran.
    bool run(const QString &action) const;

private:
    QHash<QString, ActionBinding> bindings_;
};

}
