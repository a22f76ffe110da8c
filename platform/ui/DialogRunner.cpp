/*
 * Plays the next queued script on a dialog without showing it, records its objectName, and answers
 * the result left behind.
 */
#include "platform/ui/DialogRunner.h"

namespace ui {

int RecordingDialogRunner::run(QDialog &dialog)
{
    dialogs.append(dialog.objectName());
    // Starting from Rejected means a fill that never closes the dialog answers Rejected.
    dialog.setResult(QDialog::Rejected);
    if (scripts.isEmpty()) {
        dialog.done(defaultResult);
        return defaultResult;
    }
    const Script next = scripts.dequeue();
    if (next.fill)
        next.fill(dialog);
    if (next.close) {
        if (*next.close == QDialog::Accepted)
            dialog.accept();
        else if (*next.close == QDialog::Rejected)
            dialog.reject();
        else
            dialog.done(*next.close);
    }
    return dialog.result();
}

}
