/*
 * Keeps one process-wide step hook in an atomic pointer and calls it at each step, when one is
 * set.
 */
#include "data/invoice/ImportSteps.h"

#include <atomic>

namespace invoice {

namespace {

std::atomic<ImportStepHook> stepHook{nullptr};

}

void setImportStepHook(ImportStepHook hook) { stepHook = hook; }

void passImportStep(ImportStep step)
{
    if (const ImportStepHook hook = stepHook)
        hook(step);
}

}
