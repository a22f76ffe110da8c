/*
 * Declares the device-less test register. Its counters and cash total live in one static State
 * reached through state(), and it caches the register number between connects.
 */
#pragma once
// The test register (type 0): no device; a sale receipt is shown as a message.

#include "drivers/UKPObject.h"

#include <optional>

class TNoneKKM : public TKPObject
{
public:
    // Resets the state shared by all test registers.
    TNoneKKM(int Password, const QString &Name, int Reserved, bool TestMode);

    bool DriverConnect(const QString &Port, int BaudRate, int Timeout) override;
    bool DriverDisconnect() override;
    QString GetStatusStr() override;
    QString ErrorCodeStr() override;
    int GetLastDoc() override;
    int GetLastCheck() override;
    QDateTime GetTimeKKM() override;
    QDateTime GetDateKKM() override;
    QString GetNameKKM() override;
    QString GetKKMNumber() override;
    QString GetNameOp() override;
    QString GetListDepartments() override;
    double GetSumRegistration() override;
    double GetNalInKKM() override;
    QString GetINNKKM() override;
    int PrintCheck(const QString &Password, const QStringList &Names, const QList<double> &Prices, const QList<double> &Quantities,
                   const QList<int> &Departments, const QStringList &Footer, double Sum, double Paid, int PayType) override;
    int PrintReturnCheck(const QString &Password, const QStringList &Names, const QList<double> &Prices, const QList<double> &Quantities,
                         const QList<int> &Departments, double Sum, int PayType) override;
    bool CancelCheck() override;
    bool CachIncome(double Sum) override;
    bool CachOutcome(double Sum) override;
    void WaitKKM() override;
    bool CheckNoFiscalWork() override;
    bool SessionIsOpened() override;
    bool CheckPaperIsPresent() override;
    bool ControlPaperIsPresent() override;

private:
    // Builds the message text: per item a name line and a "price x quantity = amount" line, then
    // footer, goods total and paid sum, joined with CR LF.
    static QString receiptText(const QStringList &Names, const QList<double> &Prices, const QList<double> &Quantities, const QStringList &Footer, double Sum);

    // Process-wide rather than per object: every instance works on the same one.
    struct State
    {
        // Registered total in kopecks: sales and cash income add, returns and cash outcome
        // subtract, with no floor at zero.
        qint64 totalKopecks = 0;
        // Both counters grow by one per sale and by nothing else, so they stay equal after each
        // reset.
        int receipts = 0;
        int documents = 0;
        // Entries of the form "n=name", filled by the constructor.
        QStringList departments;
    };
    static State &state();

    // Read once per connection: the disk lookup walks /sys/block.
    std::optional<QString> registerNumber_;
};
