#pragma once
#include <QString>

namespace receipt {

// The name stem of this program instance's journals on a database: the stem of the
// workstation and database (`prefix`) with the lowest instance slot whose lock no
// running instance holds. The slot is kept for the life of the process, so the next
// start of a crashed instance finds its journals, and a second running instance
// takes a slot of its own. "<prefix>.<slot>"; the lock is "<prefix>.<slot>.lock".
QString instanceStem(const QString &prefix);

}
