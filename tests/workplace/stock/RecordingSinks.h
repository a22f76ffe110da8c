/*
 * Sinks for the stock screen's tests that record what they are given instead of acting on it.
 * RecordingSink adds recording of AddStockLine calls and a settable isTabShown to any sink base.
 * RecordingReceipt also holds its lines in a map, so quantity lookups and deletes can be driven
 * and checked.
 */
#pragma once
#include "workplace/shared/IReceiptSink.h"

#include <QList>
#include <QMap>

// Records every stock line handed to it.
struct AddedLine
{
    int id;
    double quantity;
    // Default equality lets whole lists of added lines be compared in EXPECT_EQ.
    bool operator==(const AddedLine &) const = default;
};

template <class Base>
class RecordingSink : public Base
{
public:
    void AddStockLine(int stockLineId, double quantity) override { added.append({stockLineId, quantity}); }
    bool isTabShown() const override { return tabShown; }

    QList<AddedLine> added;
    bool tabShown = false;
};

using RecordingInvoice = RecordingSink<IStockLineSink>;

// A receipt whose lines are a map from stock line to quantity.
class RecordingReceipt final : public RecordingSink<IReceiptSink>
{
public:
    std::optional<double> receiptLineQuantity(int stockLineId) override
    {
        // An absent line gives nullopt, which stays distinct from a line of quantity 0.
        if (!lines.contains(stockLineId))
            return std::nullopt;
        return lines.value(stockLineId);
    }
    void deleteReceiptLine(int stockLineId) override
    {
        lines.remove(stockLineId);
        deleted.append(stockLineId);
    }

    QMap<int, double> lines;
    QList<int> deleted;
};
