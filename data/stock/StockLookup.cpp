/*
 * Runs stock searches and picks on one list statement and a transaction of its own. Each search
 * commits with retaining and reloads the rows model. It keeps the id of the row that was current,
 * so currentRow() can find that stock line again. pick() then uses pickRule() to take nothing,
 * take the current row with pickQuantity(), or pass the rows to the chooser.
 */
#include "data/stock/StockLookup.h"
#include "data/stock/StockListSql.h"
#include "data/stock/StockRules.h"

namespace stock {

PickRule pickRule(int rowCount, bool byEan13, bool documentShown, bool fromGrid)
{
    // The empty list is tested first, so it gives Nothing even with the document's tab hidden or a
    // pick from the grid.
    if (rowCount == 0)
        return PickRule::Nothing;
    if (!documentShown || fromGrid || (rowCount == 1 && byEan13))
        return PickRule::TakeCurrent;
    return PickRule::Choose;
}

StockSearch findRows(fb::Statement &list, const QString &text, StockRowsModel &rows)
{
    StockSearch search = StockSearch::parse(text);
    stocklistsql::open(list, search);
    rows.load(list);
    list.close();
    return search;
}

StockLookup::StockLookup(fb::Attachment &db, QObject *parent) : QObject(parent), tr_(db), list_(db, tr_) {}

void StockLookup::runSearch(const QString &text)
{
    // The bookmark is read before the reload replaces rows_: the ID of the current row, or 0 with
    // an empty list.
    const int bookmark = currentRow() < 0 ? 0 : rows_.value(currentRow(), QStringLiteral("ID")).toInt();
    tr_.ensureStarted();
    tr_.commitRetaining();
    search_ = findRows(list_, text, rows_);
    // Restoring the id after the load makes currentRow() return that line's new row, or row 0 when
    // the line is gone.
    currentId_ = bookmark;
}

int StockLookup::currentRow() const
{
    if (rows_.rowCount() == 0)
        return -1;
    const int row = rows_.rowOfId(currentId_);
    return row < 0 ? 0 : row;
}

const StockRowsModel &StockLookup::search(const QString &text)
{
    runSearch(text);
    emit searched(text);
    return rows_;
}

std::optional<StockPick> StockLookup::pick(const QString &text, bool documentShown)
{
    runSearch(text);
    emit pickSearched();
    const int row = currentRow();
    switch (pickRule(rows_.rowCount(), search_.byEan13, documentShown, false)) {
    case PickRule::Nothing: return std::nullopt;
    case PickRule::TakeCurrent: {
        // A current row with no free balance adds nothing.
        const std::optional<double> quantity = pickQuantity(rows_.value(row, QStringLiteral("QNT_BALANCE")).toDouble());
        if (!quantity)
            return std::nullopt;
        return StockPick{rows_.value(row, QStringLiteral("ID")).toInt(), *quantity};
    }
    case PickRule::Choose: break;
    }
    if (!chooser_)
        return std::nullopt;
    return chooser_(text, rows_);
}

} // namespace stock
