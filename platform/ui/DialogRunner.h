#pragma once
#include "platform/sys/ServiceSlot.h"
#include <QDialog>
#include <QQueue>
#include <QStringList>
#include <functional>
#include <optional>

namespace ui {

// Runs dialogs modally; tests put a scripted runner in its place.
class DialogRunner
{
public:
    virtual ~DialogRunner() = default;
    // Runs `dialog` modally and answers its result (QDialog::Accepted, Rejected or a done() code).
    virtual int run(QDialog &dialog) = 0;
};

class ModalDialogRunner final : public DialogRunner
{
public:
    int run(QDialog &dialog) override { return dialog.exec(); }
};

// Records the objectName of every dialog run and plays a script for it (tests).
class RecordingDialogRunner : public DialogRunner
{
public:
    struct Script
    {
        // Called with the dialog before it is closed: fill fields, click buttons.
        std::function<void(QDialog &)> fill;
        // How the dialog is then closed: Accepted calls its accept(), Rejected its
        // reject(), another code done(code). Unset: `fill` closes it itself.
        std::optional<int> close = QDialog::Accepted;
    };

    int run(QDialog &dialog) override;

    void script(Script next) { scripts.enqueue(std::move(next)); }
    void accept(std::function<void(QDialog &)> fill = {}) { script({std::move(fill), QDialog::Accepted}); }
    void reject() { script({{}, QDialog::Rejected}); }

    QStringList dialogs; // objectName of every dialog run, in order
    QQueue<Script> scripts;
    int defaultResult = QDialog::Rejected; // once `scripts` is empty
};

using DialogRunnerSlot = sys::ServiceSlot<DialogRunner, ModalDialogRunner>;

inline DialogRunner &dialogs() { return DialogRunnerSlot::get(); }
inline int runModal(QDialog &dialog) { return dialogs().run(dialog); }

using ScopedDialogFake = sys::ScopedFake<DialogRunnerSlot, RecordingDialogRunner>;

}
