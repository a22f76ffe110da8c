#include "drivers/UKPObject.h"

TKPObject::TKPObject(int, const QString &, int, bool) {}

TKPObject::~TKPObject() = default;
