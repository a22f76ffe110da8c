#pragma once
#include "tests/support/dbtest/TestDatabase.h"

#include <QDate>

namespace revenuetest {

// A month of incoming documents and receipts of every kind the statement must
// tell apart (register and other payment types, a missing type, returned and
// held receipts, discounts), for the two seeded users. Expected figures are
// written out beside the tests that use them.
void seedMonth(dbtest::TestDatabase &db);

// Bulk rows for the benchmark: `receipts` closed receipts spread over the year
// from `first`, with one incoming document a day.
void seedYear(dbtest::TestDatabase &db, QDate first, int receipts);

}
