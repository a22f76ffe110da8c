#pragma once
// The file printer (type 6): sale receipts and X and Z reports as ".prn" text
// files in its output folder.

#include "drivers/UKPObject.h"

class TFilePrint : public TKPObject
{
public:
    TFilePrint(int Password, const QString &Name, int Reserved, bool TestMode);

    // The output folder for new file printers; default: folder "prn" in the
    // program folder. Set by whoever reads the setting; empty restores the default.
    static void setOutputFolder(const QString &folder);
    static QString outputFolder();

    bool DriverConnect(const QString &Port, int BaudRate, int Timeout) override;
    bool DriverDisconnect() override;
    QString GetKKMNumber() override;
    void ZOtchet() override;
    void XOtchet() override;
    int PrintCheck(const QString &Password, const QStringList &Names, const QList<double> &Prices, const QList<double> &Quantities,
                   const QList<int> &Departments, const QStringList &Footer, double Sum, double Paid, int PayType) override;
    int PrintReturnCheck(const QString &Password, const QStringList &Names, const QList<double> &Prices, const QList<double> &Quantities,
                         const QList<int> &Departments, double Sum, int PayType) override;
    void WaitKKM() override;

    // Result of a receipt that could not be written or is not printed here.
    static constexpr int NotPrinted = 1;

private:
    bool prepareFolder();
    void writeReport(char kind);

    QString FFolder; // ends with "/"
};
