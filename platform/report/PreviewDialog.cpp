/*
 * Builds the modal preview window: a toolbar with print, an export drop-down, zoom in and out and
 * close, placed above a PreviewWidget that follows the report and redraws whenever the report is
 * prepared again. Print and export go back to the Report and the free functions of
 * ReportWindows.h. A failure that carries a message is shown through reportError. Every widget and
 * action gets a fixed object name.
 */
#include "platform/report/PreviewDialog.h"
#include "platform/report/PreviewWidget.h"
#include "platform/report/Report.h"
#include "platform/report/ReportWindows.h"
#include "platform/report/UiHooks.h"
#include <QFileDialog>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace report {

namespace {

struct ExportChoice
{
    ExportFormat format;
    const char *objectName;
    const char *caption;
};

// One export menu entry per row, in this order; the object names are converted as Latin-1 and the
// captions as UTF-8 in the constructor.
const ExportChoice kExports[] = {
    {ExportFormat::Pdf, "actExportPdf", "PDF"}, {ExportFormat::Xls, "actExportXls", "Excel"},  {ExportFormat::Ods, "actExportOds", "OpenDocument (ODS)"},
    {ExportFormat::Csv, "actExportCsv", "CSV"}, {ExportFormat::Jpeg, "actExportJpeg", "JPEG"},
};

} // namespace

PreviewDialog::PreviewDialog(Report &report, QWidget *parent) : QDialog(parent), m_report(report), m_preview(new PreviewWidget(this))
{
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QStringLiteral("Предварительный просмотр"));
    resize(900, 700);
    auto *bar = new QToolBar(this);
    QAction *print = bar->addAction(QStringLiteral("Печать"), this, &PreviewDialog::printReport);
    print->setObjectName(QStringLiteral("actPrint"));
    auto *exportButton = new QToolButton(bar);
    exportButton->setObjectName(QStringLiteral("btnExport"));
    exportButton->setText(QStringLiteral("Экспорт"));
    exportButton->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(exportButton);
    for (const auto &choice : kExports) {
        QAction *a = menu->addAction(QString::fromUtf8(choice.caption));
        a->setObjectName(QString::fromLatin1(choice.objectName));
        // The format is copied into the lambda, so each menu action exports in its own row's
        // format.
        connect(a, &QAction::triggered, this, [this, f = choice.format] { exportAs(f); });
    }
    exportButton->setMenu(menu);
    bar->addWidget(exportButton);
    // Each press multiplies or divides the zoom by 1.25 and PreviewWidget clamps it to 0.25–4;
    // from 1.0, five presses of + give about 3.05, six about 3.81, and the seventh is held at 4.
    bar->addAction(QStringLiteral("+"), this, [this] { m_preview->setZoom(m_preview->zoom() * 1.25); })->setObjectName(QStringLiteral("actZoomIn"));
    bar->addAction(QStringLiteral("-"), this, [this] { m_preview->setZoom(m_preview->zoom() / 1.25); })->setObjectName(QStringLiteral("actZoomOut"));
    bar->addAction(QStringLiteral("Закрыть"), this, &QDialog::accept)->setObjectName(QStringLiteral("actClose"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(m_preview);
    // Called last, once the preview sits in the layout; it draws the already prepared pages at
    // once and keeps listening for new preparations.
    m_preview->setReport(&report);
}

void PreviewDialog::printReport()
{
    // A cancelled print dialog leaves lastError empty, so only failures that carry a message are
    // shown.
    if (!print(m_report, true) && !m_report.lastError().isEmpty())
        reportError(m_report.lastError());
}

void PreviewDialog::exportAs(ExportFormat format)
{
    QFileDialog dialog(this, QStringLiteral("Экспорт"), QString(), exportFilter(format));
    dialog.setObjectName(QStringLiteral("dlgExport"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(exportSuffix(format));
    // Returns quietly when the file dialog is cancelled or yields no file; only the first selected
    // file is used.
    if (runDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // exportTo prepares the report first when needed, so this failure may come from preparation as
    // well as from writing the file.
    if (!m_report.exportTo(format, dialog.selectedFiles().constFirst()))
        reportError(m_report.lastError());
}

} // namespace report
