/*
 * Implements the vendor-driver fixture. Each test starts with all emulated devices reset and
 * running on one clock, which starts at 08:00 and is moved by advanceHours. Sale, Return and
 * Report drive a driver made by CreateKKMDriver through the steps of the sale, return and report
 * screens. The first two record the driver's error code and text after a failed print. The journal
 * helpers slice a device's call list and turn each call into a numbered fault.
 */
#include "tests/drivers/vendor/VendorFixture.h"
#include "platform/ui/MessageService.h"

namespace vendortest {

Receipt discountedSale(double paid, int payType)
{
    Receipt r;
    r.names = {QStringLiteral("Анальгин таб. 500мг №10"), QStringLiteral("Бинт стерильный 5м х 10см")};
    r.prices = {10.50, 3.00};
    r.quantities = {2, 0.5};
    r.departments = {1, 1};
    r.footer = {QStringLiteral("Скидка 5%: 1,10")};
    r.sum = 22.50;
    r.paid = paid;
    r.payType = payType;
    return r;
}

VendorTest::VendorTest()
{
    ui::setApplicationTitle(QStringLiteral("Квирон-Учет"));
    resetDevices();
}

void VendorTest::resetDevices()
{
    automation::emulators::resetAll();
    const QDateTime start(QDate(2026, 12, 15), QTime(8, 0));
    // Each clock reads m_clockSeconds through this at call time, so advanceHours moves every
    // device at once. The devices start at 08:00, while the UI fake clock reads 09:05.
    for (automation::emulators::Device *d : std::initializer_list<automation::emulators::Device *>{&shtrih, &atol, &s500})
        d->setClock([this, start] { return start.addSecs(m_clockSeconds); });
}

std::unique_ptr<TKPObject> VendorTest::makeDriver(int type) { return CreateKKMDriver(type, QStringLiteral("30")); }

std::unique_ptr<TKPObject> VendorTest::connectedDriver(int type)
{
    auto driver = makeDriver(type);
    if (!driver || !driver->DriverConnect(QStringLiteral("COM1"), 115200, 50))
        return nullptr;
    return driver;
}

int VendorTest::Sale(int type, const Receipt &r)
{
    auto driver = makeDriver(type);
    // The check number is set before connecting.
    driver->CheckNumber = QStringLiteral("1042");
    if (!driver->DriverConnect(QStringLiteral("COM1"), 115200, 50))
        return -100;
    // Any receipt still open on the register is cancelled before the new one starts.
    driver->CancelCheck();
    driver->StartWork();
    const int code = driver->PrintCheck(QStringLiteral("30"), r.names, r.prices, r.quantities, r.departments, r.footer, r.sum, r.paid, r.payType);
    // A success clears lastError, so it never holds an error from an earlier call.
    lastError = code == 0 ? DriverError{} : DriverError{driver->ErrorCode(), driver->ErrorCodeStr()};
    if (code == 0) {
        // Only a successful sale reads the register number and ends the work; the number itself is
        // not used.
        driver->GetKKMNumber();
        driver->EndWork();
    }
    driver->DriverDisconnect();
    return code;
}

int VendorTest::Return(int type, const Receipt &r)
{
    auto driver = makeDriver(type);
    if (!driver->DriverConnect(QStringLiteral("COM1"), 115200, 50))
        return -100;
    driver->StartWork();
    const int code = driver->PrintReturnCheck(QStringLiteral("30"), r.names, r.prices, r.quantities, r.departments, r.sum, r.payType);
    lastError = code == 0 ? DriverError{} : DriverError{driver->ErrorCode(), driver->ErrorCodeStr()};
    if (code == 0)
        driver->EndWork();
    driver->DriverDisconnect();
    return code;
}

void VendorTest::Report(int type, char kind)
{
    auto driver = connectedDriver(type);
    ASSERT_NE(driver, nullptr);
    driver->StartWork();
    if (kind == 'X')
        driver->XOtchet();
    else if (kind == 'Z')
        driver->ZOtchet();
    else
        driver->SectionOtchet();
    driver->EndWork();
    driver->DriverDisconnect();
}

QStringList callsFrom(const automation::emulators::Journal &journal, const QString &from)
{
    const QStringList calls = journal.calls();
    const qsizetype start = from.isEmpty() ? 0 : calls.indexOf(from);
    // A name that is not in the journal gives -1 from indexOf, and so an empty list rather than
    // the whole journal.
    return start < 0 ? QStringList() : calls.mid(start);
}

QList<Fault> everyCallAsFault(const QStringList &calls, int code)
{
    QList<Fault> faults;
    QHash<QString, int> seen;
    for (const QString &call : calls)
        faults.append({call, ++seen[call], code, false});
    return faults;
}

}
