#pragma once

class QWidget;

namespace report {

class Report;

// The report's windows and printing; the report itself (Report.h) has no widgets.

// Prepares and shows the modal preview with print and export.
bool showPreview(Report &report, QWidget *parent = nullptr);
// Prints the prepared pages (preparing first when not yet prepared) on the
// report's printer, with or without the print dialog.
bool print(Report &report, bool showDialog);
// The modal designer on the report.
void design(Report &report, QWidget *parent = nullptr);

} // namespace report
