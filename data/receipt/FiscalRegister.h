#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// What the program needs of a register driver: receipts, returns and the register's
// reports. The program adapts its register drivers to it; the data module knows no driver.
class FiscalRegister
{
public:
    virtual ~FiscalRegister() = default;

    virtual void setHeader(const QString &orgName, const QString &pointAddress, const QString &inn, const QString &checkNumber) = 0;
    virtual bool connect(const QString &port, int baudRate, int timeout) = 0;
    virtual void disconnect() = 0;
    virtual void cancelCheck() = 0;
    virtual void startWork() = 0;
    // 0 when printed, else the device's code.
    virtual int printCheck(const QString &password, const QStringList &names, const QList<double> &prices, const QList<double> &quantities,
                           const QList<int> &departments, const QStringList &footer, double sum, double paid, int payType) = 0;
    // A return receipt; 0 when printed, else the device's code. A register that
    // cannot print one answers -1.
    virtual int printReturnCheck(const QString & /*password*/, const QStringList & /*names*/, const QList<double> & /*prices*/,
                                 const QList<double> & /*quantities*/, const QList<int> & /*departments*/, double /*sum*/, int /*payType*/)
    {
        return -1;
    }
    virtual QString kkmNumber() = 0;
    virtual void endWork() = 0;
    // The code and text of the device's last operation.
    virtual int errorCode() = 0;
    virtual QString errorText() = 0;
    // Number of the last document the device printed; 0 when it cannot tell.
    virtual int lastDocument() = 0;

    // The reports and free lines. A register without them does nothing and
    // answers 0.
    virtual double sumRegistration() { return 0.0; }
    virtual void xReport() {}
    virtual void zReport() {}
    virtual void sectionReport() {}
    virtual void feedLines(int /*count*/) {}
    // align: 0 left, 1 right, 2 centre; 0 when printed, else the device's code.
    virtual int printLine(const QString & /*text*/, qint16 /*align*/, bool /*wide*/) { return 0; }
};

// A new register of a type (the settings' register type) with the operator
// password text; null when the type has no driver.
using FiscalRegisterFactory = std::function<std::unique_ptr<FiscalRegister>(int type, const QString &password)>;
