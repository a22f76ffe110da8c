#pragma once
#include <QString>
#include <QStringList>

// What a text typed into the stock search asks for: a barcode, a retail price
// or the words of a trade name.
struct StockSearch
{
    QString text;
    bool byEan13 = false; // the text is a barcode (8 or 13 digits)
    bool byPrice = false; // the text is a positive number and no barcode
    QString ean13;
    bool internalBarcode = false; // starts with "2": it also names a stock line id
    int internalId = 0;
    double price = 0;
    QStringList words; // lower-cased; empty with a barcode or a price

    static StockSearch parse(const QString &text);
};

namespace stock {

// The stock line id an internal label barcode stands for: "2", then "1" for a
// negative id, the digits, and a check digit (2000000123455 gives 12345,
// 2100000000777 gives -77). 0 when the text does not start with "2" or the
// rest is no integer.
int decodeInternalBarcode(const QString &barcode);

// The non-empty, lower-cased words of a name search; apostrophes, double
// quotes, commas and full stops count as blanks.
QStringList searchWords(const QString &text);

// A LIKE pattern (escape character "\") that matches any text containing
// `word` literally, "%" and "_" included.
QString containsLikePattern(const QString &word);

}
