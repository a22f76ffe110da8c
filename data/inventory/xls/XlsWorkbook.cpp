/*
 * Wraps a FreeXL handle to read the cell texts of one worksheet. The constructor opens the file,
 * selectSheet picks a sheet and records its size, and cell turns each cell into a kind and a text.
 * fail keeps the first error as a message, and after it later calls return empty cells.
 */
#include "data/inventory/xls/XlsWorkbook.h"

#include <QFile>

#include <cmath>
#include <freexl.h>

namespace xls {

QString numberText(double value)
{
    // Integral values up to 15 digits (barcodes among them) as plain digits.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qlonglong>(value));
    // Non-integral values and integers of 1e15 or more take 15 significant digits, so 12.5 stays
    // 12.5, while very large or very small values come with an exponent here.
    QString text = QString::number(value, 'g', 15);
    if (!text.contains(QLatin1Char('e')) || !std::isfinite(value))
        return text;
    // Never an exponent: the same 15 significant digits written out in full.
    const int exponent = int(std::floor(std::log10(std::fabs(value))));
    // For 1.5e-7 the exponent is -7, so 21 decimals are written and the trailing zeros stripped to
    // give 0.00000015; for 1e20 it is 20, so there are no decimals and the result is
    // 100000000000000000000.
    text = QString::number(value, 'f', qMax(0, 14 - exponent));
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

XlsWorkbook::XlsWorkbook(const QString &path) : path_(path)
{
    // Checked first, so a missing file gets its own message rather than the generic open error.
    if (!QFile::exists(path)) {
        fail(FREEXL_FILE_NOT_FOUND);
        return;
    }
    const int rc = freexl_open(QFile::encodeName(path).constData(), &handle_);
    if (rc != FREEXL_OK)
        fail(rc);
}

XlsWorkbook::~XlsWorkbook()
{
    // FreeXL wants a close even after a failed open.
    if (handle_)
        freexl_close(handle_);
}

void XlsWorkbook::fail(int code)
{
    // Only the first failure is kept, so a later one cannot replace the cause.
    if (!error_.isEmpty())
        return;
    switch (code) {
    case FREEXL_FILE_NOT_FOUND: error_ = QStringLiteral("Файл \"%1\" не найден.").arg(path_); break;
    case FREEXL_BIFF_ILLEGAL_SHEET_INDEX: error_ = QStringLiteral("В файле \"%1\" нет листа с данными.").arg(path_); break;
    case FREEXL_INSUFFICIENT_MEMORY: error_ = QStringLiteral("Недостаточно памяти для чтения файла \"%1\".").arg(path_); break;
    default: error_ = QStringLiteral("Файл \"%1\" не является книгой Excel 97-2003 (.xls) или повреждён (код %2).").arg(path_).arg(code); break;
    }
}

bool XlsWorkbook::selectSheet(int index)
{
    // Zeroed first, so after a failed selection cell() finds every position out of range.
    rows_ = columns_ = 0;
    if (!ok())
        return false;
    unsigned int count = 0;
    int rc = freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &count);
    if (rc != FREEXL_OK) {
        fail(rc);
        return false;
    }
    if (index < 0 || unsigned(index) >= count) {
        fail(FREEXL_BIFF_ILLEGAL_SHEET_INDEX);
        return false;
    }
    rc = freexl_select_active_worksheet(handle_, static_cast<unsigned short>(index));
    unsigned int lastRow = 0;
    unsigned short lastColumn = 0;
    if (rc == FREEXL_OK)
        rc = freexl_worksheet_dimensions(handle_, &lastRow, &lastColumn);
    if (rc != FREEXL_OK) {
        fail(rc);
        return false;
    }
    // FreeXL answers the row and column counts of the sheet's dimensions record.
    rows_ = lastRow;
    columns_ = lastColumn;
    return true;
}

Cell XlsWorkbook::cell(unsigned row, unsigned column)
{
    // Outside the sheet's dimensions an empty Cell comes back without an error, which the list
    // reader takes as the end of its data.
    if (!ok() || row >= rows_ || column >= columns_)
        return {};
    FreeXL_CellValue value;
    const int rc = freexl_get_cell_value(handle_, row, static_cast<unsigned short>(column), &value);
    if (rc != FREEXL_OK) {
        fail(rc);
        return {};
    }
    switch (value.type) {
    case FREEXL_CELL_INT: return {Cell::Kind::Number, QString::number(value.value.int_value)};
    case FREEXL_CELL_DOUBLE: return {Cell::Kind::Number, numberText(value.value.double_value)};
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT: return {Cell::Kind::Text, QString::fromUtf8(value.value.text_value)};
    // Date and time cells keep the text FreeXL gives for them, unconverted.
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: return {Cell::Kind::Date, QString::fromUtf8(value.value.text_value)};
    // Blank cells and any other cell types read as an empty Cell.
    default: return {};
    }
}

}
