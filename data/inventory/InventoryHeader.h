#pragma once
#include "data/inventory/InventoryOptions.h"

#include <QDateTime>
#include <optional>

namespace fb {
class Attachment;
class Transaction;
}

// The header row of a stock count and the two sequences of the count:
// CUR_INVENTARIZATION (the running count, 0 for none) and the header ids.
// Every call runs in the given transaction; the caller commits.
class InventoryHeader
{
public:
    InventoryHeader(fb::Attachment &db, fb::Transaction &tr) : db_(db), tr_(tr) {}

    // Creates the header of `countId` with its defaults when it has none
    // (source 3, ask quantity and find incoming on, add if found off).
    void addInv(int countId);
    // The header of `countId`, none when it has no row.
    std::optional<InventoryOptions> getInvParams(int countId);
    // Writes the source and options of `countId`.
    void fillInvParams(int countId, const InventoryOptions &options);

    int nextCountId();
    int currentCount();
    void setCurrentCount(int countId);

    // A count whose close was cut short after the running count had ended (a crash
    // before the commit): no count runs, the sheet holds rows and the newest header has
    // nothing archived. Its id and start time; none otherwise.
    struct Unclosed
    {
        int countId = 0;
        QDateTime started;
    };
    std::optional<Unclosed> unclosedCount();
    // Runs `countId` again unless a count runs meanwhile; answers whether it does.
    bool resumeCount(int countId);
    int sheetRowCount();
    // One sheet row per stock line whose free plus reserved quantity is above 0.
    void fillFromBase();

private:
    fb::Attachment &db_;
    fb::Transaction &tr_;
};
