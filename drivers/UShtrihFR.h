/*
 * Declares the fiscal register driver. Subclasses reuse setPassword, readStatus and waitReady to
 * send commands and wait on the device the same way.
 */
#pragma once
// Shtrih-M fiscal register through the server "Addin.DrvFR" (register type 1).

#include "drivers/UVendorDriver.h"

class TShtrihFR : public TVendorDriver
{
public:
    TShtrihFR(int Password, const QString &Name, int Reserved, bool TestMode);

    bool DriverConnect(const QString &Port, int BaudRate, int Timeout) override;
    bool DriverDisconnect() override;
    // Current mode from a full status read; 0 without a server.
    int GetStatus() override;
    QString GetStatusStr() override;
    int GetLastDoc() override;
    int GetLastCheck() override;
    QString GetKKMNumber() override;
    double GetNalInKKM() override;
    // Signed sum of registers 193 to 208 in roubles, or -1 when any read fails.
    double GetSumRegistration() override;
    bool CheckEKLZ() override;
    bool CancelCheck() override;
    bool CachIncome(double Sum) override;
    bool CachOutcome(double Sum) override;
    void Beep() override;
    void FeedLines(int Count) override;
    void PrintTitle(const QString &DocName, const QString &DocNumber) override;
    int PrintLine(const QString &Text, qint16 Align, bool Wide) override;
    int PrintCheck(const QString &Password, const QStringList &Names, const QList<double> &Prices, const QList<double> &Quantities,
                   const QList<int> &Departments, const QStringList &Footer, double Sum, double Paid, int PayType) override;
    int PrintReturnCheck(const QString &Password, const QStringList &Names, const QList<double> &Prices, const QList<double> &Quantities,
                         const QList<int> &Departments, double Sum, int PayType) override;
    void XOtchet() override;
    void ZOtchet() override;
    void SectionOtchet() override;
    void ShowProperties() override;
    void WaitKKM() override;
    void EndWork() override;

protected:
    // Writes the stored password into the server; most commands in this driver are preceded by it.
    void setPassword();
    // GetECRStatus after the password; its answer.
    int readStatus();
    // Waits until the register is idle; false when the time limit ended the wait.
    bool waitReady();

private:
    // Cash in or out: puts Sum into Summ1, calls the method, waits, and succeeds only on a zero
    // code.
    bool moveCash(const QString &method, double Sum);
    // Runs a report command with the password set, then waits for the device.
    void Report(const QString &method);
    // Short status: mode and sub-mode into the two arguments.
    void readShortStatus(int &mode, int &subMode);
};
