#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <functional>

namespace hotkeys {

// What a work screen does for a hot-key action it owns.
struct ActionBinding
{
    std::function<bool()> canRun; // empty: always
    std::function<void()> run;
};

// Hot-key actions bound by the screens that own them, by the action's name as the
// hot-key list stores it; the main window's dispatcher runs them by name. Several
// screens may bind one name: the first binding that may run now runs.
class ActionRegistry
{
public:
    // After the name's other bindings.
    void bind(const QString &action, ActionBinding binding);
    // Before the name's other bindings.
    void bindFirst(const QString &action, ActionBinding binding);
    bool isBound(const QString &action) const { return bindings_.contains(action); }
    // Runs the first binding of the action that may run now; true when one ran.
    bool run(const QString &action) const;

private:
    QHash<QString, QList<ActionBinding>> bindings_;
};

}
