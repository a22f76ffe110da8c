#pragma once
#include "drivers/UDeviceWait.h"
#include "drivers/UKKMDriverFactory.h"
#include "platform/automation/emulators/Emulators.h"
#include "platform/ui/Clock.h"
#include "platform/ui/RecordingMessageService.h"
#include <gtest/gtest.h>

namespace vendortest {

using automation::emulators::Fault;

// A receipt as the sale screen hands it to a driver.
struct Receipt
{
    QStringList names;
    QList<double> prices;
    QList<double> quantities;
    QList<int> departments;
    QStringList footer;
    double sum = 0;
    double paid = 0;
    int payType = 1;
};

// Two lines with the discount in their prices: 2 x 10.50 and 0.5 x 3.00 = 22.50.
Receipt discountedSale(double paid, int payType);

// Emulated devices new, message boxes recorded, device time and clocks fixed.
class VendorTest : public ::testing::Test
{
protected:
    VendorTest();

    // Every emulated device new, on the test's clock.
    void resetDevices();

    std::unique_ptr<TKPObject> makeDriver(int type);
    // CreateKKMDriver, then DriverConnect("COM1", 115200, 50).
    std::unique_ptr<TKPObject> connectedDriver(int type);

    // The sale screen's sequence; the result of PrintCheck (or -100 when not connected).
    // After a failed PrintCheck, lastError holds the driver's ErrorCode and ErrorCodeStr.
    int Sale(int type, const Receipt &receipt);
    // The return screen's sequence; the result of PrintReturnCheck (or -100); lastError as Sale.
    int Return(int type, const Receipt &receipt);
    // The register-reports screen's sequence for 'X', 'Z' or 'S'.
    void Report(int type, char kind);

    // Moves every device clock by hours.
    void advanceHours(int hours) { m_clockSeconds += qint64(hours) * 3600; }

    struct DriverError
    {
        int code = 0;
        QString text;
    };
    DriverError lastError;

    ui::ScopedMessageFake messages;
    ScopedDeviceTimeFake deviceTime;
    ui::ScopedClockFake clock{QDateTime(QDate(2026, 12, 15), QTime(9, 5))};
    automation::emulators::ShtrihDevice &shtrih = automation::emulators::shtrihDevice();
    automation::emulators::AtolDevice &atol = automation::emulators::atolDevice();
    automation::emulators::S500Device &s500 = automation::emulators::s500Device();

private:
    qint64 m_clockSeconds = 0;
};

// The calls in a journal from the first call of `from` on (the whole journal when empty).
QStringList callsFrom(const automation::emulators::Journal &journal, const QString &from);
// Each call with its occurrence number: "Sale#1", "PrintString#3".
QList<Fault> everyCallAsFault(const QStringList &calls, int code);

}
