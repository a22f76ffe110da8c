#pragma once
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <variant>

namespace xlstest {

// A cell to write: text (shared string), a NUMBER, an RK number, a date (a NUMBER
// with a date format) or a BLANK.
struct Number
{
    double value;
};
struct Rk
{
    qint32 value;
}; // an integer stored as RK
struct Blank
{};
using CellValue = std::variant<QString, Number, Rk, QDate, Blank>;

struct WrittenCell
{
    quint16 row;
    quint16 column;
    CellValue value;
};

// A minimal Excel 97-2003 workbook: one compound-file container with a single
// "Workbook" stream holding the globals (BOF, DATEMODE, FORMAT, XF, BOUNDSHEET,
// SST, EOF) and one worksheet (BOF, DIMENSIONS, cells, EOF).
class XlsWriter
{
public:
    void add(quint16 row, quint16 column, CellValue value) { cells_.append({row, column, std::move(value)}); }
    // A row of cells from column 0; an empty string is no cell at all.
    void addRow(quint16 row, const QList<CellValue> &values);

    QByteArray workbookStream() const;
    QByteArray fileBytes() const;
    bool save(const QString &path) const;

private:
    QList<WrittenCell> cells_;
};

}
