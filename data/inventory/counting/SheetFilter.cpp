/*
 * Turns the sheet's filter inputs into switches of named SQL conditions, a macro of per-word name
 * conditions and a parameter map. addConditions registers the conditions on a template, build
 * derives a SheetFilter from the inputs, apply switches conditions and sets the macro, and bind
 * then sets the parameters on the expanded statement. The typed words reach the SQL only as WORDn
 * parameters.
 */
#include "data/inventory/counting/SheetFilter.h"
#include "data/stock/StockSearch.h"
#include "data/text/TextUtils.h"
#include "platform/db/SqlTemplate.h"
#include "platform/db/Statement.h"

#include <QRegularExpression>

namespace counting {
namespace {

QString wordParam(int index) { return QStringLiteral("WORD%1").arg(index); }

void setIfPresent(fb::Statement &statement, const QString &name, const QVariant &value)
{
    if (statement.hasParam(name))
        statement.setParam(name, value);
}

}

SheetFilter SheetFilter::build(const SheetFilterInput &input)
{
    SheetFilter f;
    f.byCalced = input.view == SheetView::Entered;
    f.byChanged = input.view == SheetView::Changed;
    const QString extra = input.extraText.trimmed();
    bool ok = false;
    // The price comes from the whole trimmed extra text: 12 gives 12, while 12.5 or an empty text
    // fail toInt and give 0, which leaves byPrice off.
    const int price = input.extraText.trimmed().toInt(&ok);
    f.priceFilter = ok ? price : 0;
    f.series = extra;
    f.byPrice = input.extraKind == ExtraFilterKind::Price && f.priceFilter > 0;
    f.bySeries = input.extraKind == ExtraFilterKind::Series && !extra.isEmpty();

    const QString text = input.filterText.trimmed();
    f.ean13 = text;
    f.prihodDocTovar = decodeFilterInternalBarcode(text);
    if (!text.isEmpty()) {
        // A barcode starting with 2 is read as an internal one naming a stock line, any other
        // barcode is matched against EAN13, and other text is split into name words.
        if (!IsBarcode(text))
            f.words = sheetFilterWords(text);
        else if (text.startsWith(QLatin1Char('2')))
            f.byIdPrihod = true;
        else
            f.byEan13 = true;
    }
    return f;
}

void SheetFilter::addConditions(fb::SqlTemplate &sql)
{
    sql.addCondition(QStringLiteral("ByEAN13"), QStringLiteral("I.EAN13 = cast(:EAN13 as varchar(13))"));
    sql.addCondition(QStringLiteral("ByIDPrihod"), QStringLiteral("I.PRIHOD_DOC_TOVAR = cast(:PRIHOD_DOC_TOVAR as integer)"));
    sql.addCondition(QStringLiteral("ByCalced"), QStringLiteral("coalesce(I.REAL_BALANCE, 0) > 0"));
    sql.addCondition(QStringLiteral("ByChanged"), QStringLiteral("coalesce(I.REAL_BALANCE, 0) <> coalesce(I.CUR_BALANCE, 0)"));
    // Subtracting 0.5 before rounding compares the whole part: prices from 12.00 to 12.99 all give
    // 12.
    sql.addCondition(QStringLiteral("ByPrice"), QStringLiteral("round(I.PRICE_ROZN - 0.5, 0) = cast(:PRICE_FILTER as integer)"));
    sql.addCondition(QStringLiteral("BySeries"), QStringLiteral("lower(I.SERIES_TOVAR) like cast(:SERIES_TOVAR as varchar(1000)) escape '\\'"));
}

void SheetFilter::apply(fb::SqlTemplate &sql) const
{
    sql.setConditionEnabled(QStringLiteral("ByEAN13"), byEan13);
    sql.setConditionEnabled(QStringLiteral("ByIDPrihod"), byIdPrihod);
    sql.setConditionEnabled(QStringLiteral("ByCalced"), byCalced);
    sql.setConditionEnabled(QStringLiteral("ByChanged"), byChanged);
    sql.setConditionEnabled(QStringLiteral("ByPrice"), byPrice);
    sql.setConditionEnabled(QStringLiteral("BySeries"), bySeries);
    sql.setMacro(QStringLiteral("ByTradeNames"), tradeNamesMacro());
}

QString SheetFilter::tradeNamesMacro() const
{
    QString sql;
    // Every word adds one and-condition, so a row must match all the words; each condition uses
    // its own WORDn parameter, numbered from 0.
    for (int i = 0; i < words.size(); ++i)
        sql += QStringLiteral(" and lower((select first 1 TN.TRADE_NAME from TBL_TRADE_NAME TN where TN.SERVER_ID = I.TRADE_NAME_ID))"
                              " like cast(:%1 as varchar(1000)) escape '\\'")
                   .arg(wordParam(i));
    return sql;
}

QVariantMap SheetFilter::params() const
{
    // SERIES_TOVAR is lower-cased to match lower(I.SERIES_TOVAR); the words are already lower-case
    // from sheetFilterWords.
    QVariantMap p{{QStringLiteral("EAN13"), ean13},
                  {QStringLiteral("PRICE_FILTER"), priceFilter},
                  {QStringLiteral("SERIES_TOVAR"), stock::containsLikePattern(series.toLower())},
                  {QStringLiteral("PRIHOD_DOC_TOVAR"), prihodDocTovar}};
    for (int i = 0; i < words.size(); ++i)
        p.insert(wordParam(i), stock::containsLikePattern(words[i]));
    return p;
}

void SheetFilter::bind(fb::Statement &statement) const
{
    const QVariantMap all = params();
    // The map holds every parameter whichever conditions are on, and names the expanded statement
    // lacks are skipped.
    for (auto it = all.begin(); it != all.end(); ++it)
        setIfPresent(statement, it.key(), it.value());
}

QStringList sheetFilterWords(const QString &text)
{
    QString t = text.trimmed().toLower();
    static const QRegularExpression punctuation(QStringLiteral("['\"/\\\\-]"));
    t.replace(punctuation, QStringLiteral(" "));
    // For example, "Para-Cet  500" becomes para, cet and 500; SkipEmptyParts drops the empty
    // pieces left by doubled blanks.
    return t.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

int decodeFilterInternalBarcode(const QString &barcode)
{
    if (barcode.size() < 3)
        return 0;
    // With 2000012345678 the middle part 00001234567 has no leading 1 and gives 1234567; with
    // 2100000000050 the middle part 10000000005 loses its 1 and gives -5.
    QString digits = barcode.mid(1, barcode.size() - 2);
    bool negative = false;
    if (digits.startsWith(QLatin1Char('1'))) {
        negative = true;
        digits.remove(0, 1);
    }
    bool ok = false;
    const int id = digits.toInt(&ok);
    if (!ok)
        return 0;
    return negative ? -id : id;
}

}
