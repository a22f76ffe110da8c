#pragma once
#include "data/receipt/ReceiptNumbers.h"
#include <QString>
#include <QStringList>

namespace receipt {

// The amount handed to the register as paid: for cash (id 1) the cash typed,
// never below the sum (the sum when empty or no number); for every other type
// the sum itself.
Kopecks amountPaid(int payTypeId, const QString &cashText, Kopecks sum);

// The change label for the cash typed: the difference when the cash exceeds the
// sum, else nothing. Only cash payments show it.
QString changeText(const QString &cashText, Kopecks sum);

// The footer lines of the receipt: the percent and the discount sum when above 0,
// then the pharmacist.
QStringList receiptFooter(double discountPercent, Kopecks discountSum, const QString &userName);

}
