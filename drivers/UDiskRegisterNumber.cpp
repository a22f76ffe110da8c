#include "drivers/UDiskRegisterNumber.h"

#include "platform/sys/DiskId.h"

#include <algorithm>

QString RegisterNumberFromDiskId(std::optional<qint64> diskId)
{
    if (!diskId)
        return {};
    QString digits = QString::number(*diskId);
    std::reverse(digits.begin(), digits.end());
    bool ok = false;
    const qint64 number = digits.toLongLong(&ok);
    return ok && number > 0 ? QString::number(number) : QString();
}

QString DiskRegisterNumber()
{
    return RegisterNumberFromDiskId(sys::diskComputerId());
}
