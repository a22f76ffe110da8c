#include "drivers/UKPObject.h"

#include <QThread>

TKPObject::TKPObject(int, const QString &, int, bool) {}

TKPObject::~TKPObject() = default;

void TKPObject::Pause(int milliseconds)
{
    if (milliseconds > 0)
        QThread::msleep(ulong(milliseconds));
}
