#pragma once
// The register number of the test register and the file printer: the decimal
// text of the workstation's disk identifier reversed and read back as a number.

#include <QString>

#include <optional>

namespace kkm {

// The reversed number as text; empty when it is not positive or there is no identifier.
QString registerNumberFromDiskId(std::optional<qint64> diskId);

// registerNumberFromDiskId of this workstation's disk identifier.
QString diskRegisterNumber();

}
