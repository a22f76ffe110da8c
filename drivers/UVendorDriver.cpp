#include "drivers/UVendorDriver.h"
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

void TVendorDriver::StoreConnection(const QString &Port, int BaudRate, int Timeout)
{
    if (!Port.isEmpty())
        FPort = Port;
    if (BaudRate > 0)
        FBaudRate = BaudRate;
    if (Timeout > 0)
        FTimeout = Timeout;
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
