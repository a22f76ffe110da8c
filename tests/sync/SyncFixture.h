#pragma once
#include "tests/support/schema/SchemaDatabase.h"

#include <QDate>
#include <QString>

namespace synctest {

// The day of the seeded sales.
inline QDate salesDay() { return QDate(2026, 12, 10); }

// Turns the rules of the stock and receipt tables off, so that the rows keep
// exactly the values written by a fixture.
void disableRules(dbtest::TestDatabase &db);

// Stock lines 10 (negative free balance, NULLs), 20 (nothing left), 30 (prices
// 0.29 and 4.35, a "|" in its series), 40 (0.3335, no document); receipts of
// salesDay(): 3 (open), 5 (closed, two lines), 7 (closed, no lines); receipt 9 the
// day before; receipt 11 without a date.
void seedExchangeData(dbtest::TestDatabase &db);

// A user who may read and write everything but does not own the database: the
// engine refuses this user the switch to forced writes.
void grantEverythingTo(dbtest::TestDatabase &db, const QString &user);

}
