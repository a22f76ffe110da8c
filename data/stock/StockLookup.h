#pragma once
#include "data/stock/StockRowsModel.h"
#include "data/stock/StockSearch.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QObject>
#include <functional>
#include <optional>

namespace stock {

// A stock line and the quantity a pick adds of it.
struct StockPick
{
    int stockLineId = 0;
    double quantity = 0;
    bool operator==(const StockPick &) const = default;
};

// What a pick does with a found list.
enum class PickRule {
    Nothing,     // an empty list
    TakeCurrent, // the current row, with the quantity of a pick
    Choose       // the goods picker chooses among the rows
};

// The pick's rule: with the document's tab hidden the current row is taken; otherwise
// an empty list gives nothing, one row found by barcode or a pick from the grid itself
// takes the current row, and any other list goes to the picker.
PickRule pickRule(int rowCount, bool byEan13, bool documentShown, bool fromGrid);

// The stock search of a text: the list statement opened with the text's conditions,
// every row read into `rows`, the statement closed. Answers what the text asks for.
StockSearch findRows(fb::Statement &list, const QString &text, StockRowsModel &rows);

// The stock search and pick of the receipt, the outgoing invoice, the goods picker and
// the documents' replacement, over the connection's snapshot, on a statement and a
// transaction of its own (made permanent before each search, so that it reads what
// other attachments committed).
class StockLookup final : public QObject
{
    Q_OBJECT
public:
    // The goods picker: offered the text and the rows, it answers the chosen stock line
    // and quantity, none when nothing was chosen.
    using Chooser = std::function<std::optional<StockPick>(const QString &text, const StockRowsModel &rows)>;

    explicit StockLookup(fb::Attachment &db, QObject *parent = nullptr);

    void setChooser(Chooser chooser) { chooser_ = std::move(chooser); }

    // The rows for a text, as the stock screen's search edit finds them (the goods
    // picker's search, the documents' replacement). Emits searched().
    const StockRowsModel &search(const QString &text);
    // The pick for a scanned or typed text, in the stock screen's order of calls: the
    // text searched as the search edit's timer and then its Enter search it (the same
    // text, so the list is read once), then the grid's pick with no sender: pickRule,
    // the current row with the quantity of a pick, or the chooser. `documentShown`: the
    // tab of the document that takes the pick is shown. None when nothing is to be
    // added.
    std::optional<StockPick> pick(const QString &text, bool documentShown);

    const StockRowsModel &rows() const { return rows_; }
    const StockSearch &lastSearch() const { return search_; }
    // The row a pick takes: after a search, that of the stock line current before when
    // it is found again, else the first; -1 when nothing was found.
    int currentRow() const;

signals:
    // A search for a choice ran: the stock screen shows the same search.
    void searched(const QString &text);
    // A pick's search ran (the stock screen's Enter then focused its grid when shown).
    void pickSearched();

private:
    void runSearch(const QString &text);

    fb::Transaction tr_;
    fb::Statement list_;
    StockRowsModel rows_;
    StockSearch search_;
    int currentId_ = 0;
    Chooser chooser_;
};

} // namespace stock
