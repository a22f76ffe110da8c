#pragma once

// The receipt screen as the held-receipts list hands a held receipt back to it.
class IReceiptRecall
{
public:
    virtual ~IReceiptRecall() = default;
    // The receipt open on the screen (its Tag); 0 when none is.
    virtual int openReceiptId() const = 0;
    // Sets the receipt open on the screen aside (its hold button); false when it
    // could not be held and stays there.
    virtual bool btnReservedClick() = 0;
    // Takes over a receipt recalled from the held list.
    virtual void takeRecalledReceipt(int checkId) = 0;
};
