#pragma once
// Kept for files that still include this header; include TestDatabase.h instead.
#include "tests/support/dbtest/TestDatabase.h"
