/*
 * Turns the disk identifier into the workstation's integer identifier by reversing its decimal
 * digits.
 */
#include "sync/ComputerId.h"
#include "platform/sys/DiskId.h"

#include <QString>
#include <algorithm>

int computerIdFrom(std::optional<qint64> diskId)
{
    if (!diskId)
        return -1;
    QString text = QString::number(*diskId);
    // For example, 1234500 becomes "0054321" and reads as 54321. A negative identifier gives "…-",
    // and a result beyond int also fails, so both answer -1.
    std::reverse(text.begin(), text.end());
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : -1;
}

int computerIdOfWorkstation() { return computerIdFrom(sys::diskComputerId()); }
