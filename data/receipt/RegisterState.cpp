/*
 * Reads the last document number and the register number through a short session. When the
 * register is off, is not made, does not connect or throws, the state stays empty.
 */
#include "data/receipt/RegisterState.h"
#include "data/receipt/RegisterSession.h"

RegisterState receipt::readRegisterState(const RegisterSettings &settings, const FiscalRegisterFactory &registers)
{
    RegisterState state;
    if (!settings.useKKM)
        return state;
    try {
        RegisterSession session(settings, registers);
        if (session.open()) {
            state.lastDocument = session->lastDocument();
            state.numKKM = session->kkmNumber();
        }
    } catch (...) {
        return {}; // the question is asked without the register's answer
    }
    return state;
}
