#pragma once
#include <QString>
#include <functional>

class QDialog;

namespace report {

// Modal dialogs and error boxes of the report layer go through these; by
// default they are the program's dialog runner and message service.
using DialogRunner = std::function<int(QDialog &)>;
using ErrorReporter = std::function<void(const QString &text)>;

void setDialogRunner(DialogRunner runner);
int runDialog(QDialog &dialog);
void setErrorReporter(ErrorReporter reporter);
void reportError(const QString &text);

} // namespace report
