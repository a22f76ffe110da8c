#pragma once
#include "platform/report/PreparedReport.h"
#include <QString>

class QPagedPaintDevice;

namespace report {

enum class ExportFormat {
    Pdf,
    Jpeg,
    Csv,
    Ods,
    Xls
};

// The file-dialog filter and default suffix of each format.
QString exportFilter(ExportFormat format);
QString exportSuffix(ExportFormat format);

// Writes a prepared report. JPEG writes page 1 to path and page n to
// <path without suffix>_n.jpg. CSV, ODS and XLS lay the text objects out as
// a table: one row per line of text, one column per distinct left edge.
bool exportReport(const PreparedReport &report, ExportFormat format, const QString &path, QString *error = nullptr);

// Paints every page, each at its own paper size, onto a PDF writer or
// printer; false when the device cannot be painted on.
bool paintPages(QPagedPaintDevice &device, const PreparedReport &report);

} // namespace report
