#include "platform/report/UiHooks.h"
#include <QDialog>
#include <QMessageBox>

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

void setDialogRunner(DialogRunner r)
{
    runner() = std::move(r);
}

int runDialog(QDialog &dialog)
{
    return runner() ? runner()(dialog) : dialog.exec();
}

void setErrorReporter(ErrorReporter r)
{
    reporter() = std::move(r);
}

void reportError(const QString &text)
{
    if (reporter()) {
        reporter()(text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Ошибка"), text, QMessageBox::Ok);
    runDialog(box);
}

} // namespace report
