#pragma once

// The steps of a register payment or return between the confirmed print and the
// cleared journal. With KVIRON_ABORT_AT_PAYMENT_STEP=N in the environment the
// process ends at once at step N, as a crash would; with KVIRON_HOLD_AT_PAYMENT_STEP=N
// it writes "held" to its output and waits there to be killed (tests of the recovery).
enum class PaymentStep {
    PrintConfirmed = 1,       // PrintCheck answered 0; nothing recorded yet
    JournalPrinted = 2,       // the journal holds the printed receipt
    CloseExecuted = 3,        // the closing statement ran, not committed
    CloseCommitted = 4,       // committed; the journal not cleared yet
    ReturnPrinted = 5,        // the return receipt printed; the journal says "started"
    ReturnJournalPrinted = 6, // the journal holds the printed return
    ReturnStored = 7,         // state 4 written, not committed
    ReturnCommitted = 8,      // committed; the journal not cleared yet
};

namespace receipt {

void passPaymentStep(PaymentStep step);

}
