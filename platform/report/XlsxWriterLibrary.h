#pragma once
#include <QString>
#include <xlsxwriter.h>

namespace report {

// libxlsxwriter loaded with its own symbol scope: it and QuaZip both carry
// a minizip, and bound in one scope the workbook would be zipped through
// QuaZip's QIODevice-based functions and crash.
class XlsxWriterLibrary
{
public:
    static const XlsxWriterLibrary &instance();
    bool isLoaded() const { return m_handle != nullptr; }
    const QString &error() const { return m_error; }

    decltype(&::workbook_new) workbook_new = nullptr;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
    decltype(&::worksheet_write_string) worksheet_write_string = nullptr;
    decltype(&::worksheet_write_number) worksheet_write_number = nullptr;
    decltype(&::workbook_close) workbook_close = nullptr;

private:
    XlsxWriterLibrary();
    void *m_handle = nullptr;
    QString m_error;
};

} // namespace report
