#include "drivers/UVendorDriver.h"
#include "drivers/UVendorLines.h"
#include "platform/automation/Object.h"
#include "platform/automation/Registry.h"
#include "platform/ui/MessageService.h"

TVendorDriver::TVendorDriver(int Password, const QString &Name, int Reserved, bool TestMode)
    : TKPObject(Password, Name, Reserved, TestMode)
{
    FName = Name;
    FTestMode = TestMode;
    FReserved = Reserved;
}

void TVendorDriver::CreateServer(const QString &progId, const QString &failureText)
{
    FDriver = automation::createObject(progId);
    if (!FDriver)
        ui::showUnderTitle(failureText, ui::Icon::Error);
}

bool TVendorDriver::ConnectShtrihPort()
{
    Set(QStringLiteral("ComNumber"), PortNumber(FPort));
    const int speed = ShtrihBaudRateCode(FBaudRate);
    if (speed < 0)
        return false;
    Set(QStringLiteral("BaudRate"), speed);
    Set(QStringLiteral("Timeout"), FTimeout);
    Call(QStringLiteral("Connect"));
    return true;
}

void TVendorDriver::Set(const QString &name, const QVariant &value) { FDriver->setProperty(name, value); }

QVariant TVendorDriver::Get(const QString &name) { return FDriver->property(name); }

int TVendorDriver::Call(const QString &method) { return FDriver->call(method); }

void TVendorDriver::WaitAfterRegistration()
{
    try {
        WaitKKM();
    } catch (const automation::Error &) {
        // the receipt stands; the register finishes printing on its own
    }
}
