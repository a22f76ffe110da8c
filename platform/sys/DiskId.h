#pragma once
#include "platform/sys/Environment.h"
#include <QByteArray>
#include <QString>
#include <optional>

namespace sys {

// The workstation's numeric disk identifier: a positive number, stable on one machine.
// Derived from the serial of the first disk when readable, else from the machine id,
// hashed into 1..999999999 (so its reversed decimal text still fits an int).
// KVIRON_DISK_ID overrides it; an override that is no positive integer means
// "cannot be obtained". Empty when nothing can be read.
std::optional<qint64> diskComputerId(const Environment &env = Environment::current());

// Serial of the first physical disk under a sysfs block folder ("/sys/block").
std::optional<QByteArray> firstDiskSerial(const QString &sysBlockDir = QStringLiteral("/sys/block"));

// diskIdFromText of the first disk's serial under sysBlockDir, else of the machine id.
// Read once per folder for the life of the process.
std::optional<qint64> machineDiskId(const QString &sysBlockDir = QStringLiteral("/sys/block"));

// Stable hash of an identifying text into 1..999999999.
qint64 diskIdFromText(const QByteArray &text);

}
