#pragma once
#include "workplace/model/DeskServices.h"

namespace desk {

// The fiscal registers of the types the settings name (KKMFiscalRegister).
class FiscalRegisters final : public IRegisters
{
public:
    std::unique_ptr<FiscalRegister> open(int type, const QString &password) override;
};

}
