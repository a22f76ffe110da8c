/*
 * The base constructor ignores its arguments, leaving the fields at their defaults.
 */
#include "drivers/UKPObject.h"

#include <QThread>

TKPObject::TKPObject(int, const QString &, int, bool) {}

TKPObject::~TKPObject() = default;

void TKPObject::storeConnection(const QString &Port, int BaudRate, int Timeout)
{
    // Empty or non-positive arguments keep earlier values.
    if (!Port.isEmpty())
        FPort = Port;
    if (BaudRate > 0)
        FBaudRate = BaudRate;
    if (Timeout > 0)
        FTimeout = Timeout;
}

void TKPObject::pause(int milliseconds)
{
    if (milliseconds > 0)
        QThread::msleep(ulong(milliseconds));
}
