#pragma once
#include <QString>

// What the client card takes.
namespace client {

// Why a client of this name is not saved; empty when it is. A name of blanks is no name.
QString refusalOfName(const QString &name);

}
