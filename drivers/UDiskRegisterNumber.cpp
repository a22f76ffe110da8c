/*
 * Turns a disk identifier into a register number by reversing its decimal digits.
 */
#include "drivers/UDiskRegisterNumber.h"

#include "platform/sys/DiskId.h"

#include <algorithm>

QString kkm::registerNumberFromDiskId(std::optional<qint64> diskId)
{
    if (!diskId)
        return {};
    QString digits = QString::number(*diskId);
    // E.g. 12300 becomes "00321", read as 321; a negative identifier ends in "-" after reversal,
    // fails to parse and gives empty text, and 0 gives empty text too.
    std::reverse(digits.begin(), digits.end());
    bool ok = false;
    const qint64 number = digits.toLongLong(&ok);
    return ok && number > 0 ? QString::number(number) : QString();
}

QString kkm::diskRegisterNumber() { return kkm::registerNumberFromDiskId(sys::diskComputerId()); }
