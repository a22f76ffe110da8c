#pragma once
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The text of the two uploads: one line per row, fields joined by "|".
namespace upload {

// A text field: the column's text, empty when missing; "|", CR and LF become
// a blank so that no field can shift.
QString textField(const QVariant &value);
// Money as kopecks, a quantity as thousandths: the exact value times
// 10^digits, truncated toward zero; missing gives "0".
QString scaledField(const QVariant &value, int digits);
inline QString moneyField(const QVariant &value) { return scaledField(value, 2); }
inline QString quantityField(const QVariant &value) { return scaledField(value, 3); }
// "YYYY-MM-DD"; a missing date gives the zero date 1899-12-30.
QString dateField(const QVariant &value);

// Columns of SQLGetOstatki.
struct StockRow
{
    QVariant tradeNameId, fabrNameId, priceDistr, priceRozn, qntBalance, seriesTovar, id, ean13, gdate, dataDoc;
};
// Columns of SQLGetSales.
struct SalesRow
{
    QVariant tradeNameId, fabrNameId, priceDistr, priceWithDiscount, qntSale, numCheck, distribName, dataDoc;
};

// Twelve fields, no separator after the last.
QString StockUploadLine(const StockRow &row, const QString &pointCode);
// Eight fields, each followed by "|".
QString SalesUploadLine(const SalesRow &row);

// The lines in order, each ended by CR LF, in Windows-1251.
QByteArray uploadText(const QStringList &lines);

// The same text built in one buffer and encoded once.
class UploadText
{
public:
    UploadText();
    void addLine(QStringView line);
    void addStock(const StockRow &row, const QString &pointCode);
    void addSales(const SalesRow &row);
    QByteArray bytes() const;

private:
    void endLine();

    QString text_;
    QList<qsizetype> lineEnds_;
};

// A zip archive with the text as its one deflated entry (no password).
QByteArray ZipStream(const QByteArray &text, const QString &entryName);

}
