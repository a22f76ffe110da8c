/*
 * Carries the QString message as the std::runtime_error text.
 */
#include "platform/automation/Object.h"

namespace automation {

Error::Error(const QString &message) : std::runtime_error(message.toStdString()) {}

}
