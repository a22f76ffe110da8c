#pragma once
#include <QtGlobal>
#include <optional>

// The disk identifier's decimal text reversed and read back as an integer
// (trailing zeros of the identifier are lost); -1 without an identifier or
// when the reversed text is no integer.
int computerIdFrom(std::optional<qint64> diskId);
int computerIdOfWorkstation();
