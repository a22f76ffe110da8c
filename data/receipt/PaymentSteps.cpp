#include "PaymentSteps.h"

#include <QByteArray>
#include <QtGlobal>
#include <unistd.h>

void receipt::passPaymentStep(PaymentStep step)
{
    static const int abortAt = qEnvironmentVariableIntValue("KVIRON_ABORT_AT_PAYMENT_STEP");
    if (abortAt != 0 && abortAt == int(step))
        ::_exit(86);
}
