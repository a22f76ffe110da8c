/*
 * Error keeps the message both as a QString and as the std::runtime_error text; hasCode searches
 * every status code, not only the primary one.
 */
#include "platform/db/Error.h"
#include <algorithm>

namespace fb {

Error::Error(const QString &message, std::vector<std::intptr_t> gdsCodes, int sqlCode, QString sqlState)
    : std::runtime_error(message.toStdString()), message_(message), gdsCodes_(std::move(gdsCodes)), sqlCode_(sqlCode), sqlState_(std::move(sqlState))
{}

bool Error::hasCode(std::intptr_t gdsCode) const { return std::find(gdsCodes_.begin(), gdsCodes_.end(), gdsCode) != gdsCodes_.end(); }

} // namespace fb
