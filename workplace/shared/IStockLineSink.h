#pragma once

// A document screen that takes picked stock lines: the receipt, the outgoing
// invoice. The stock screen decides the quantity (never above the free balance).
class IStockLineSink
{
public:
    virtual ~IStockLineSink() = default;
    // Adds `quantity` packs (a fraction for parts of a pack) of the stock line.
    virtual void AddStockLine(int stockLineId, double quantity) = 0;
    // True while the screen's tab is the main window's active tab.
    virtual bool isTabShown() const = 0;
};
