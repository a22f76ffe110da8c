#pragma once
// Common ground of the drivers that reach a vendor automation server.

#include "drivers/UKPObject.h"
#include <QVariant>

// Result of a fiscal receipt refused because it has no lines.
constexpr int EmptyReceiptResult = -1;

class TVendorDriver : public TKPObject
{
public:
    TVendorDriver(int Password, const QString &Name, int Reserved, bool TestMode);

protected:
    // Creates the server into FDriver; when it cannot be created, shows
    // failureText under the application title with an error icon.
    void CreateServer(const QString &progId, const QString &failureText);
    bool HasServer() const { return FDriver != nullptr; }
    // Shtrih-M style port set-up: ComNumber, BaudRate and Timeout written, then
    // Connect called; false when the speed has no device code (nothing called).
    bool ConnectShtrihPort();
    // WaitKKM after the register has registered a receipt: a server fault while
    // waiting must not make the registered receipt look failed.
    void WaitAfterRegistration();

    void Set(const QString &name, const QVariant &value);
    QVariant Get(const QString &name);
    int Call(const QString &method);
    int ResultCode() { return Get(QStringLiteral("ResultCode")).toInt(); }
};
