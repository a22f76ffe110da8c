#pragma once
#include <functional>

namespace desk {

// Runs a screen's handler: a database error goes to the standard error box, anything
// else that escapes it to the handler guard ("Ошибка").
void reportingErrors(const std::function<void()> &handler);

}
