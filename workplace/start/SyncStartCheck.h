#pragma once
#include <QString>

namespace startup {

// True when the program file and its folder belong to this user (or root) and
// neither is writable by group or others, so nobody else can put a program there.
// Otherwise false, with the reason in Russian.
bool safeToStart(const QString &programFile, QString *reason = nullptr);

}
