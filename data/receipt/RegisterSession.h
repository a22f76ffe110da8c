#pragma once
#include "data/receipt/FiscalRegister.h"
#include "data/receipt/RegisterSettings.h"

#include <exception>
#include <memory>

namespace receipt {

// The settings' baud rate; 115200 when the text is no number.
int baudRateOf(const QString &text);

// The text of an error a driver raised.
QString driverErrorText(const std::exception_ptr &error);

// One session with the register of the settings: the register is made when the
// session starts, connected by open() and disconnected when the session ends,
// whatever happened in between (errors of the disconnect are dropped).
class RegisterSession final
{
public:
    // A factory that fails or has no driver for the type makes no register.
    RegisterSession(const RegisterSettings &settings, const FiscalRegisterFactory &registers);
    ~RegisterSession();
    RegisterSession(const RegisterSession &) = delete;
    RegisterSession &operator=(const RegisterSession &) = delete;

    bool hasRegister() const { return device_ != nullptr; }
    // The settings' header with the receipt's number, then the connection with the
    // settings' port, baud rate and time-out. False without a register or when it
    // did not connect; the driver's errors pass.
    bool open(const QString &checkNumber = QString());

    FiscalRegister &device() { return *device_; }
    FiscalRegister *operator->() { return device_.get(); }

private:
    RegisterSettings settings_;
    std::unique_ptr<FiscalRegister> device_;
};

}
