/*
 * Holds one registered progress pointer. release leaves a newer registration untouched.
 */
#include "data/db/IOpeningProgress.h"

namespace openingprogress {
namespace {

IOpeningProgress *registered = nullptr;

}

IOpeningProgress *current() { return registered; }

void setCurrent(IOpeningProgress *progress) { registered = progress; }

void release(const IOpeningProgress *progress)
{
    if (registered == progress)
        registered = nullptr;
}

}
