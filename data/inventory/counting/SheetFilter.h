#pragma once
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace fb {
class SqlTemplate;
class Statement;
}

// The filter of the stock-count sheet: named conditions, the word conditions of the
// name (each word a bound parameter matched literally) and their parameters.
namespace counting {

enum class SheetView {
    All = 0,
    Entered = 1,
    Changed = 2
};
enum class ExtraFilterKind {
    Price = 0,
    Series = 1
};

struct SheetFilterInput
{
    QString filterText;
    QString extraText;
    ExtraFilterKind extraKind = ExtraFilterKind::Price;
    SheetView view = SheetView::All;
};

struct SheetFilter
{
    bool byCalced = false;
    bool byChanged = false;
    bool byPrice = false;
    bool bySeries = false;
    bool byEan13 = false;
    bool byIdPrihod = false;
    QStringList words; // lower-cased; non-empty only for the word filter
    QString ean13;     // the trimmed filter text
    int priceFilter = 0;
    QString series; // the trimmed extra text
    int prihodDocTovar = 0;

    static SheetFilter build(const SheetFilterInput &input);

    // Registers the named conditions (all off) on a sheet statement (sheet alias I) whose
    // text holds @AND@ after its where clause and @ByTradeNames@ for the words.
    static void addConditions(fb::SqlTemplate &sql);
    // Switches the conditions and sets the word macro.
    void apply(fb::SqlTemplate &sql) const;
    // The parameters by name (EAN13, PRICE_FILTER, SERIES_TOVAR, PRIHOD_DOC_TOVAR, WORDn).
    QVariantMap params() const;
    // Binds the parameters the expanded statement has.
    void bind(fb::Statement &statement) const;
    // The word conditions, each "and lower(...) like :WORDn escape".
    QString tradeNamesMacro() const;
};

// Words of the sheet's name filter: apostrophes, double quotes, slashes, backslashes and
// hyphens count as blanks; lower-cased.
QStringList sheetFilterWords(const QString &text);

// The stock line an internal barcode names in the sheet filter: the first and last digits
// dropped; a leading "1" then marks a negative id, any other leading digit stays part of
// the number. 0 when the rest is no integer.
int decodeFilterInternalBarcode(const QString &barcode);

}
