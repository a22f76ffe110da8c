#pragma once
// Numbers and money as the printing drivers write them: the workstation's
// decimal separator, no thousands grouping, sums kept in whole kopecks.

#include <QString>

namespace kkm {

// value with a fixed number of decimals ("%.2f", "%.3f").
QString fixedNumber(double value, int decimals);
// value with up to 15 significant digits and no trailing zeros.
QString generalNumber(double value);

// Kopecks as roubles with two decimals.
QString kopecksText(qint64 kopecks);

}
