#pragma once
// ATOL fiscal register through the server "AddIn.FprnM45" (register type 2).

#include "drivers/UVendorDriver.h"

class TAtolFR : public TVendorDriver
{
public:
    TAtolFR(int Password, const QString &Name, int Reserved, bool TestMode);

    bool DriverConnect(const QString &Port, int BaudRate, int Timeout) override;
    bool DriverDisconnect() override;
    bool CancelCheck() override;
    void EndWork() override;
    void Beep() override;
    void WaitKKM() override;
    int PrintLine(const QString &Text, qint16 Align, bool Wide) override;
    void FeedLines(int Count) override;
    int PrintCheck(const QString &Password, const QStringList &Names, const QList<double> &Prices, const QList<double> &Quantities,
                   const QList<int> &Departments, const QStringList &Footer, double Sum, double Paid, int PayType) override;
    int PrintReturnCheck(const QString &Password, const QStringList &Names, const QList<double> &Prices, const QList<double> &Quantities,
                         const QList<int> &Departments, double Sum, int PayType) override;
    void XOtchet() override;
    void SectionOtchet() override;
    void ZOtchet() override;
    bool CachIncome(double Sum) override;
    bool CachOutcome(double Sum) override;
    void OpenDrawer() override;
    void ShowProperties() override;

    // Queries (UAtolQueries.cpp)
    QString GetKKMNumber() override;
    double GetSumRegistration() override;
    double GetSumVozvrat() override;
    double GetCachIncomeSum() override;
    double GetCachOutcomeSum() override;
    double GetNalInKKM() override;
    QDateTime GetDateKKM() override;
    QDateTime GetTimeKKM() override;
    int GetLastCheck() override;
    int GetLastDoc() override;
    bool SessionIsOpened() override;
    QString GetEKLZNumber() override;
    QString GetINNKKM() override;
    bool CheckPaperIsPresent() override;
    bool ControlPaperIsPresent() override;
    int GetStatus() override;
    bool CheckIsOpen() override;
    bool Check24() override;
    QString GetNameKKM() override;
    QString GetNameOp() override;
    QString GetListDepartments() override;
    bool CheckEKLZ() override { return true; }

    static constexpr int CheckOpenCode = -3802;
    static constexpr int ShiftExpiredCode = -3822;

protected:
    void setPassword() { set(QStringLiteral("Password"), FPassword); }
    // Password, Mode and SetMode; the answer of SetMode.
    int SetMode(int mode);
    // Waits until the register's sub-mode is 0; false when the time limit ended the wait.
    bool waitReady();

    int FDeviceIndex = 0;

private:
    int findDevice(const QString &Port, int BaudRate);
    void modeReport(int reportType);
    bool moveCash(const QString &method, double Sum);
    int finish(bool differs, double paid);
    void setTypeClose(int PayType);
    // GetRegister of that register; its answer.
    int readRegister(int number, std::optional<int> checkType = std::nullopt);
    // Summ of a register read, -1 when the read failed.
    double registerSum(int number, std::optional<int> checkType = std::nullopt);
    // Password, GetStatus, a 100 ms pause, then the value; empty when GetStatus failed.
    QVariant statusValue(const QString &name);
    QString readCaption(int purpose);
};
