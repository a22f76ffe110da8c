#include "data/invoice/ImportSteps.h"

#include <QtGlobal>
#include <csignal>

namespace invoice {

void passImportStep(ImportStep step)
{
    static const int killAt = qEnvironmentVariableIntValue("KVIRON_KILL_AT_IMPORT_STEP");
    if (killAt != 0 && killAt == int(step))
        std::raise(SIGKILL);
}

}
