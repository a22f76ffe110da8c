#pragma once
#include "platform/sys/InstanceLock.h"

namespace ui {

// True when the program's single-instance lock refuses this start (its folder or
// file is a link or another account's); the reason is then shown in an error box
// under the application title, and logged.
bool startRefused(const sys::InstanceLock &lock);

}
