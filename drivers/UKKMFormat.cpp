/*
 * Formats numbers with the default QLocale's decimal separator and without group separators; 12345
 * kopecks give 123.45 or 123,45 by locale.
 */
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

QString kkm::fixedNumber(double value, int decimals) { return workstationNumbers().toString(value, 'f', decimals); }

QString kkm::generalNumber(double value) { return workstationNumbers().toString(value, 'g', 15); }

QString kkm::kopecksText(qint64 kopecks) { return kkm::fixedNumber(double(kopecks) / 100.0, 2); }
