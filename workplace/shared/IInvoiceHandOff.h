#pragma once

// The outgoing-invoice screen as the receipt screen and the held-receipts list
// hand a receipt row to it. The caller has already let go of the row (its own
// Tag is 0 and its transaction committed).
class IInvoiceHandOff
{
public:
    virtual ~IInvoiceHandOff() = default;
    // Shows the invoice tab (no tab-change question), sets the screen's Tag to
    // the document, points the stock screen's picks at the invoice and opens the
    // document's header and lines with the grid focused.
    virtual void receiveDocument(int documentId) = 0;
};
