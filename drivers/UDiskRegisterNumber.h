#pragma once
// The register number of the test register and the file printer: the decimal
// text of the workstation's disk identifier reversed and read back as a number.

#include <QString>

#include <optional>

// The reversed number as text; empty when it is not positive or there is no identifier.
QString RegisterNumberFromDiskId(std::optional<qint64> diskId);

// RegisterNumberFromDiskId of this workstation's disk identifier.
QString DiskRegisterNumber();
