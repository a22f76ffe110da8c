#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

class IOpeningProgress;
namespace fb {
class Attachment;
class Transaction;
}

namespace xls {

// A file that cannot be a stock list: missing, not an Excel 97-2003 workbook,
// damaged, or without a TRADE_NAME header. Trying again would not help.
class SpreadsheetError : public std::runtime_error
{
public:
    explicit SpreadsheetError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// The stock list of the first worksheet: header row 0, data from row 1 up to the
// first empty TRADE_NAME cell.
class StockListSheet
{
public:
    // Reads the whole list; throws SpreadsheetError.
    static StockListSheet read(const QString &fileName);

    // The names with quotes and apostrophes as backquotes, CR and LF as blanks.
    QStringList tradeNames;
    QStringList fabrNames; // one per row, empty without a FABR_NAME column
    // Per row the engine text of the columns the list has (absent: no such column).
    QList<QHash<QString, QString>> values;
};

// The value columns a row may carry, in the order they are set.
const QStringList &valueColumns();

// Puts the rows of the spreadsheet on the working sheet in `trInv` once the web
// service knows every trade name, and upserts the trade names and makers in `tr`
// committing it retaining row by row. False while the service still lacks names or
// an id reply is missing or short (nothing written then: try again later). Rows
// whose trade-name id is not above 0 are skipped. Throws SpreadsheetError for a file
// that is no stock list, and the engine's error for a value its column refuses.
// `progress` may be null.
bool LoadInventoryFromXLS(fb::Attachment &db, fb::Transaction &trInv, fb::Transaction &tr, const QString &fileName, IOpeningProgress *progress);

}
