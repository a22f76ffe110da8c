#pragma once
#include "data/receipt/FiscalRegister.h"
#include "data/receipt/RegisterSettings.h"

// What the register tells of itself when a start asks about an interrupted print.
struct RegisterState
{
    int lastDocument = 0; // 0 when it cannot tell
    QString numKKM;
};

namespace receipt {

// Asks the register of the settings; an empty state when it is off, absent or fails.
RegisterState readRegisterState(const RegisterSettings &settings, const FiscalRegisterFactory &registers);

}
