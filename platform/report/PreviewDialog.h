#pragma once
#include "platform/report/Export.h"
#include <QDialog>

namespace report {

class Report;
class PreviewWidget;

// The modal preview: pages, print (with the print dialog) and export.
class PreviewDialog : public QDialog
{
    Q_OBJECT
public:
    PreviewDialog(Report &report, QWidget *parent = nullptr);
    PreviewWidget *preview() const { return m_preview; }
    // Asks for a file name (through the dialog runner) and exports.
    void exportAs(ExportFormat format);
    void printReport();

private:
    Report &m_report;
    PreviewWidget *m_preview;
};

} // namespace report
