#include "RegisterState.h"

RegisterState receipt::readRegisterState(const ReceiptSettings &settings, const FiscalRegisterFactory &registers)
{
    RegisterState state;
    if (!settings.useKKM || !registers)
        return state;
    try {
        if (std::unique_ptr<FiscalRegister> device = registers(settings.typeKKM, settings.kkmPassword)) {
            bool baudOk = false;
            const int baud = settings.baudRate.trimmed().toInt(&baudOk);
            if (device->connect(settings.portKKM, baudOk ? baud : 115200, settings.timeoutKKM)) {
                state.lastDocument = device->lastDocument();
                state.numKKM = device->kkmNumber();
            }
            device->disconnect();
        }
    } catch (...) {
        return {}; // the question is asked without the register's answer
    }
    return state;
}
