/*
 * Prints an itemised receipt. The template path is built from dirForms and formTorgCheck and
 * loaded with the lines, values and printer. If that fails, the refusal text is shown with the
 * report's last error. When the settings ask for a preview, it is shown and printing stops there.
 * Otherwise the report is prepared and printed, and a failure shows lastError only when it is
 * non-empty.
 */
#include "workplace/shared/ItemisedReceiptPrint.h"

#include "data/reports/TemplateRefusal.h"
#include "data/reports/TemplatesFolder.h"
#include "platform/report/Report.h"
#include "platform/report/ReportWindows.h"
#include "platform/ui/MessageService.h"

void desk::printItemisedReceipt(report::Report &report, const ReceiptSettings &settings, report::DatasetPtr lines, const ItemisedReceiptValues &values,
                                QWidget *parent)
{
    if (!prepareItemisedReceipt(report, reports::templatePath(settings.dirForms, settings.formTorgCheck), std::move(lines), values, settings.printerName)) {
        ui::showMessage(QStringLiteral("Ошибка"), reports::templateRefusal(reports::ItemisedReceiptNotPrintedText, report.lastError()), ui::Icon::Warning);
        return;
    }
    if (settings.previewTovCheck) {
        report::showPreview(report, parent);
        return;
    }
    // Prepared anew, so the receipt printed is the one on the screen.
    if (!report.prepare() || !report::print(report, false)) {
        if (!report.lastError().isEmpty())
            ui::showMessage(QStringLiteral("Ошибка"), report.lastError(), ui::Icon::Warning);
    }
}
