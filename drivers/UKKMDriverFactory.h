#pragma once
// The register-type factory: register type (index of cbTypeKKM) to a new driver.

#include "drivers/UKPObject.h"

// Operator password used when the password setting is not a number.
constexpr int DefaultOperatorPassword = 30;

// Device name every caller passes to a driver.
inline const QString KKMDeviceName = QStringLiteral("Касса");

namespace kkm {

// The operator password text as a number; DefaultOperatorPassword when it is none.
int operatorPassword(const QString &Password);

// The driver class of a register type; null for a type with no driver.
TKPObjectClass driverClass(int KKMType);

}

// A new driver for the type, created with the password text as an integer, the
// device name "Касса", 0 and false. Null when the type has no driver; callers
// treat that as a failed connection.
std::unique_ptr<TKPObject> CreateKKMDriver(int KKMType, const QString &Password);
