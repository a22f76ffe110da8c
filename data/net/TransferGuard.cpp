/*
 * Counts live guards, so nested transfers keep transferInProgress true until the outermost guard
 * ends.
 */
#include "data/net/TransferGuard.h"

namespace net {
namespace {
int g_depth = 0;
}

TransferGuard::TransferGuard() { ++g_depth; }
TransferGuard::~TransferGuard() { --g_depth; }
bool transferInProgress() { return g_depth > 0; }
}
