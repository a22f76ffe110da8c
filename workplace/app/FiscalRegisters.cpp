/*
 * Opens a register by handing the type and password to KKMFiscalRegister::create.
 */
#include "workplace/app/FiscalRegisters.h"

#include "workplace/payment/KKMFiscalRegister.h"

std::unique_ptr<FiscalRegister> desk::FiscalRegisters::open(int type, const QString &password) { return KKMFiscalRegister::create(type, password); }
