#include "drivers/UKKMFormat.h"

#include <QLocale>

namespace {

QLocale workstationNumbers()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

}

QString FixedNumber(double value, int decimals)
{
    return workstationNumbers().toString(value, 'f', decimals);
}

QString GeneralNumber(double value)
{
    return workstationNumbers().toString(value, 'g', 15);
}

QString KopecksText(qint64 kopecks)
{
    return FixedNumber(double(kopecks) / 100.0, 2);
}
