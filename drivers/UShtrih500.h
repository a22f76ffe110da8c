#pragma once
// Shtrih-500 receipt printer through the server "AddIn.S500Drv" (register type 5).
// It has no fiscal memory and prints no receipts.

#include "drivers/UVendorDriver.h"

class TShtrih500 : public TVendorDriver
{
public:
    TShtrih500(int Password, const QString &Name, int Reserved, bool TestMode);

    bool DriverConnect(const QString &Port, int BaudRate, int Timeout) override;
    bool DriverDisconnect() override;
    int PrintLine(const QString &Text, qint16 Align, bool Wide) override;
    void FeedLines(int Count) override;
    void Beep() override;
    void EndWork() override;
    void ShowProperties() override;
    // The printer cannot print receipts: refused with a message, so that a sale
    // or return is never recorded as printed.
    int PrintCheck(const QString &Password, const QStringList &Names, const QList<double> &Prices, const QList<double> &Quantities,
                   const QList<int> &Departments, const QStringList &Footer, double Sum, double Paid, int PayType) override;
    int PrintReturnCheck(const QString &Password, const QStringList &Names, const QList<double> &Prices, const QList<double> &Quantities,
                         const QList<int> &Departments, double Sum, int PayType) override;

    static constexpr int NotPrinted = -1;

private:
    int refuseReceipt();
};
