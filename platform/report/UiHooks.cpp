/*
 * Keeps the replaceable handlers for modal dialogs and error messages in function-local statics.
 * When a handler is empty, the call falls back to the program's dialog runner or message service,
 * so setting an empty function restores the default.
 */
#include "platform/report/UiHooks.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/MessageService.h"
#include <QDialog>

namespace report {

namespace {
DialogRunner &runner()
{
    static DialogRunner r;
    return r;
}
ErrorReporter &reporter()
{
    static ErrorReporter r;
    return r;
}
} // namespace

void setDialogRunner(DialogRunner r) { runner() = std::move(r); }

int runDialog(QDialog &dialog) { return runner() ? runner()(dialog) : ui::runModal(dialog); }

void setErrorReporter(ErrorReporter r) { reporter() = std::move(r); }

void reportError(const QString &text)
{
    if (reporter()) {
        reporter()(text);
        return;
    }
    ui::showMessage(QStringLiteral("Ошибка"), text, ui::Icon::Error);
}

} // namespace report
