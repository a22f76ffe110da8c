#pragma once
// ATOL register without a control tape (register type 7): receipts and reports
// are printed as text lines and nothing is registered fiscally.

#include "drivers/UAtol.h"

class TAtolFRNoEKLZ : public TAtolFR
{
public:
    using TAtolFR::TAtolFR;

    // Both print every line and answer the code of the first line that failed, else 0.
    int PrintCheck(const QString &Password, const QStringList &Names, const QList<double> &Prices, const QList<double> &Quantities,
                   const QList<int> &Departments, const QStringList &Footer, double Sum, double Paid, int PayType) override;
    int PrintReturnCheck(const QString &Password, const QStringList &Names, const QList<double> &Prices, const QList<double> &Quantities,
                         const QList<int> &Departments, double Sum, int PayType) override;
    void XOtchet() override;
    void ZOtchet() override;
    void SectionOtchet() override;
    QString GetEKLZNumber() override { return {}; }

private:
    void titleReport(const QString &title);
};
