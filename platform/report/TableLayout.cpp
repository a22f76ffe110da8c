/*
 * Turns a prepared report into a grid of cells. The distinct left edges of text items across all
 * pages become the columns, shared by every page. On each page, the text items with the same top
 * edge form one row, and the rows of later pages follow those of earlier ones. Positions are
 * compared as rounded keys.
 */
#include "platform/report/TableLayout.h"
#include <map>
#include <set>

namespace report {

namespace {

// Positions are compared to a tenth of a millimetre.
long long key(double mm) { return llround(mm * 10); }

} // namespace

Table tableOf(const PreparedReport &report)
{
    std::set<long long> lefts;
    for (const auto &page : report.pages)
        for (const auto &item : page.items)
            if (item.kind == PreparedItem::Kind::Text)
                lefts.insert(key(item.rect.left()));
    const std::vector<long long> columns(lefts.begin(), lefts.end());
    Table table;
    for (const auto &page : report.pages) {
        std::map<long long, std::vector<const PreparedItem *>> rows;
        for (const auto &item : page.items)
            if (item.kind == PreparedItem::Kind::Text)
                rows[key(item.rect.top())].push_back(&item);
        // The map orders its keys, so rows come out top to bottom; items within a row keep their
        // order on the page.
        for (const auto &[top, items] : rows) {
            std::vector<TableCell> row;
            for (const PreparedItem *item : items) {
                // An item's column is the rank of its left edge among all left edges. With edges
                // 10.0, 25.0 and 40.0 mm (keys 100, 250, 400), an item at 25.0 mm lands in column
                // 1 and column 0 stays empty.
                const auto col = size_t(std::lower_bound(columns.begin(), columns.end(), key(item->rect.left())) - columns.begin());
                if (row.size() <= col)
                    row.resize(col + 1);
                TableCell &cell = row[col];
                // Items that share both top and left fall into one cell: their texts are joined
                // with a space, and the value of the later item wins.
                cell.text = cell.text.isEmpty() ? item->text : cell.text + QLatin1Char(' ') + item->text;
                cell.value = item->value;
            }
            table.push_back(std::move(row));
        }
    }
    return table;
}

} // namespace report
