/*
 * Free functions that open the report's modal windows through runDialog and send prepared pages to
 * a printer taken from Printers::current(). Failures are recorded on the report itself with
 * failWith.
 */
#include "platform/report/ReportWindows.h"
#include "platform/report/DesignerDialog.h"
#include "platform/report/PreviewDialog.h"
#include "platform/report/Printers.h"
#include "platform/report/Report.h"
#include "platform/report/UiHooks.h"
#include <QPrintDialog>
#include <algorithm>

namespace report {

bool showPreview(Report &report, QWidget *parent)
{
    // The preview always prepares anew, unlike print, so it shows current data; a failure is
    // reported here and no window opens.
    if (!report.prepare()) {
        reportError(report.lastError());
        return false;
    }
    PreviewDialog dialog(report, parent);
    runDialog(dialog);
    return true;
}

bool print(Report &report, bool showDialog)
{
    if (!report.ensurePrepared())
        return false;
    const QString name = report.printerName();
    Printers &printers = Printers::current();
    // A printer is opened only when it exists; for system printers an empty name means the default
    // printer.
    std::unique_ptr<QPrinter> printer = printers.exists(name) ? printers.open(name) : nullptr;
    if (!printer)
        return report.failWith(name.isEmpty() ? QStringLiteral("Принтер не выбран, и принтер по умолчанию не найден")
                                              : QStringLiteral("Принтер \"%1\" не найден").arg(name));
    // Copies come from the template root's PrintOptions.Copies, default 1; zero or a negative
    // count still prints once.
    printer->setCopyCount(std::max(1, report.reportTemplate().root().integer(QStringLiteral("PrintOptions.Copies"), 1)));
    if (showDialog) {
        QPrintDialog dialog(printer.get());
        if (runDialog(dialog) != QDialog::Accepted)
            return report.failWith(QString());
    }
    // Only the failure of painting the pages onto the opened printer is reported here.
    if (!paintPages(*printer, report.prepared()))
        return report.failWith(QStringLiteral("Не удалось напечатать на принтере \"%1\"").arg(name));
    return true;
}

void design(Report &report, QWidget *parent)
{
    DesignerDialog dialog(report, parent);
    runDialog(dialog);
}

} // namespace report
