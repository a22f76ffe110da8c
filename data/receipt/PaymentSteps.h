#pragma once

// The steps of a register payment between the confirmed print and the cleared
// journal. With KVIRON_ABORT_AT_PAYMENT_STEP=N in the environment the process
// ends at once at step N, as a crash would (tests of the recovery).
enum class PaymentStep
{
    PrintConfirmed = 1, // PrintCheck answered 0; nothing recorded yet
    JournalPrinted = 2, // the journal holds the printed receipt
    CloseExecuted = 3,  // the closing statement ran, not committed
    CloseCommitted = 4, // committed; the journal not cleared yet
};

namespace receipt {

void passPaymentStep(PaymentStep step);

}
