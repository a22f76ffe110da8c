#pragma once
#include "tests/support/dbtest/TestDatabase.h"

namespace dbtest {

// The old name of a new empty test database.
using TempDatabase = TestDatabase;

} // namespace dbtest
