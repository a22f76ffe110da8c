#pragma once
#include <QString>

namespace xls {

// One cell as the engine takes it: a number in decimal with "." (an integral value
// as plain digits, never with an exponent), a date as "yyyy-mm-dd", text as it is.
struct Cell
{
    enum class Kind {
        Empty,
        Number,
        Text,
        Date
    };
    Kind kind = Kind::Empty;
    QString text;

    bool isEmpty() const { return kind == Kind::Empty; }
};

// A number as engine text, never with an exponent: "4601234567893", "12.5", "0.0000001".
QString numberText(double value);

// An Excel 97-2003 workbook opened read-only through FreeXL; closed with the object.
// Nothing throws: a failure leaves ok() false and a message in error().
class XlsWorkbook
{
public:
    explicit XlsWorkbook(const QString &path);
    ~XlsWorkbook();
    XlsWorkbook(const XlsWorkbook &) = delete;
    XlsWorkbook &operator=(const XlsWorkbook &) = delete;

    bool ok() const { return error_.isEmpty(); }
    QString error() const { return error_; }

    // Makes worksheet `index` the one read; false (and error()) when it is missing.
    bool selectSheet(int index);
    // Size of the selected worksheet (0 when none).
    unsigned rowCount() const { return rows_; }
    unsigned columnCount() const { return columns_; }
    // A cell of the selected worksheet; outside the sheet it is empty. A read error
    // gives an empty cell and sets error().
    Cell cell(unsigned row, unsigned column);

private:
    void fail(int code);

    const void *handle_ = nullptr;
    QString path_;
    QString error_;
    unsigned rows_ = 0;
    unsigned columns_ = 0;
};

}
