#pragma once
#include "platform/automation/emulators/FiscalDevice.h"
#include <QMap>

namespace automation::emulators {

// Emulated ATOL fiscal register ("AddIn.FprnM45").
class AtolDevice : public FiscalDevice
{
public:
    enum Code {
        NoLink = -1,
        BadMode = -3801,
        CheckOpen = -3802,
        CheckClosed = -3803,
        BadParameter = -3804,
        NoPaper = -3807,
        ShiftExpired = -3822,
        ShiftClosed = -3823,
        PaymentTooSmall = -3835,
        NotEnoughCash = -3836,
        BadPassword = -3809,
    };

    // Configuration
    QString devicesSettings = QStringLiteral("Count=1\r\nPortNumber0=1\r\nBaudRate0=18\r\n");
    QString serialNumber = QStringLiteral("00105678");
    QString eklzNumber = QStringLiteral("7701234567");
    QString inn = QStringLiteral("7700000000");
    int password = 0;            // 0: every password is accepted
    int departments = 30;        // departments 1..departments
    QMap<int, QString> captions; // by caption purpose

    // State
    int mode = 0;
    bool checkPaper = true;
    bool controlPaper = true;
    int checkNumber = 0; // last receipt
    int docNumber = 1;   // next document
    qint64 cash = 0;
    qint64 shiftSales = 0;
    qint64 shiftReturns = 0;
    qint64 cashIncome = 0;
    qint64 cashOutcome = 0;

    // The number of device entries in devicesSettings ("Count"), 0 when none.
    int deviceCount() const;
    void reset() override;
};

AtolDevice &atolDevice();

}
