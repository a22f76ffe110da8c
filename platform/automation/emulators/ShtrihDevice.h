#pragma once
#include "platform/automation/emulators/FiscalDevice.h"
#include <QMap>

namespace automation::emulators {

// Emulated Shtrih-M fiscal register ("Addin.DrvFR").
class ShtrihDevice : public FiscalDevice
{
public:
    // Result codes of the emulated server.
    enum Code {
        NoLink = -1,
        BadParameter = 0x33,
        PaymentTooSmall = 0x45,
        NotEnoughCash = 0x46,
        DocumentOpen = 0x4A,
        NoDocument = 0x4B,
        ShiftExpired = 0x4E,
        BadPassword = 0x4F,
        NoPaper = 0x6B,
        BadMode = 0x73,
    };
    // Modes as the register reports them.
    enum Mode {
        ShiftOpen = 2,
        ShiftExpiredMode = 3,
        ShiftClosed = 4,
        DocumentOpenMode = 8
    };
    static constexpr int FirstShiftRegister = 193;
    static constexpr int LastShiftRegister = 208;
    static constexpr int CashRegister = 241;

    // Configuration
    QString serialNumber = QStringLiteral("0012345678");
    int comNumber = 0;     // 0: answers on any port
    int baudRateCode = -1; // -1: answers at any speed
    int password = 0;      // 0: every operator password is accepted
    int departments = 16;  // departments 1..departments

    // State
    std::optional<int> forcedMode; // a mode the operator caused (5, 6, 15, ...)
    bool paperPresent = true;
    int documentNumber = 0;
    QMap<int, qint64> registers; // kopecks

    int mode() const;
    qint64 reg(int number) const { return registers.value(number); }
    // Net registered sales of the shift (the signed sum of 193..208).
    qint64 netShiftSales() const;
    void reset() override;
};

ShtrihDevice &shtrihDevice();

}
