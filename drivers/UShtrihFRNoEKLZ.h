#pragma once
// Shtrih-M register without a control tape (register type 8): the sale receipt
// is printed as text lines; everything else is the fiscal driver's.

#include "drivers/UShtrihFR.h"

class TShtrihFRNoEKLZ : public TShtrihFR
{
public:
    using TShtrihFR::TShtrihFR;

    // Prints every line; answers the code of the first line that failed, else 0.
    int PrintCheck(const QString &Password, const QStringList &Names, const QList<double> &Prices, const QList<double> &Quantities,
                   const QList<int> &Departments, const QStringList &Footer, double Sum, double Paid, int PayType) override;
};
