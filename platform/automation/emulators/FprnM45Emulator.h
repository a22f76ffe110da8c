#pragma once
#include "platform/automation/emulators/AtolDevice.h"
#include "platform/automation/emulators/EmulatedObject.h"

namespace automation::emulators {

// The automation object "AddIn.FprnM45" over the shared ATOL device.
class FprnM45Emulator : public EmulatedObject
{
public:
    explicit FprnM45Emulator(AtolDevice &device = atolDevice());

protected:
    QString describe(int code) const override;

private:
    void declareMembers();
    int ready() const;
    int inMode(int mode) const;
    // In that mode with paper for the receipt tape.
    int printingInMode(int mode) const;
    void enable(bool on);
    int setMode();
    int registration(AtolDevice::Receipt kind);
    int close(bool withChange);
    int cancelCheck();
    int report();
    int cashMove(int sign);
    int getRegister();
    int getStatus();
    int printString();
    int getCaption();

    AtolDevice &d;
};

}
