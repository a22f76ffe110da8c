/*
 * Test hooks that end or freeze the process at a chosen payment step, read from two environment
 * variables.
 */
#include "data/receipt/PaymentSteps.h"

#include <QByteArray>
#include <QtGlobal>
#include <unistd.h>

void receipt::passPaymentStep(PaymentStep step)
{
    // Read once per process; unset or non-numeric gives 0, which turns the hook off.
    static const int abortAt = qEnvironmentVariableIntValue("KVIRON_ABORT_AT_PAYMENT_STEP");
    static const int holdAt = qEnvironmentVariableIntValue("KVIRON_HOLD_AT_PAYMENT_STEP");
    if (abortAt != 0 && abortAt == int(step))
        ::_exit(86);
    if (holdAt != 0 && holdAt == int(step)) {
        static const char held[] = "held\n";
        // A failed write ends the process with status 88.
        if (::write(STDOUT_FILENO, held, sizeof held - 1) < 0)
            ::_exit(88);
        // pause returns after each handled signal, so the loop keeps waiting.
        for (;;)
            ::pause();
    }
}
