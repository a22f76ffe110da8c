#pragma once
#include "platform/automation/emulators/EmulatedObject.h"
#include "platform/automation/emulators/ShtrihDevice.h"

namespace automation::emulators {

// The automation object "Addin.DrvFR" over the shared Shtrih-M device.
class DrvFrEmulator : public EmulatedObject
{
public:
    explicit DrvFrEmulator(ShtrihDevice &device = shtrihDevice());

protected:
    QString describe(int code) const override;

private:
    void declareMembers();
    // Method bodies; each answers a result code.
    int connect();
    int status();
    int openCheck();
    int addLine(ShtrihDevice::Receipt kind);
    int closeCheck();
    int cancelCheck();
    int cash(int sign);
    int getCashReg();
    int print(bool wide);
    int feed();
    int title();
    int xReport();
    int zReport();
    int departmentReport();
    int continuePrint();
    int slip();
    // Checks shared by the operations: link and password; then paper for what
    // prints; then mode and shift age for fiscal operations.
    int ready() const;
    int readyToPrint() const;
    int readyForFiscal() const;

    ShtrihDevice &d;
    bool m_connected = false;
};

}
