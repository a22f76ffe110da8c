#pragma once
#include <QString>

namespace dbscripts {

// The statement text without the blanks and comments before its first word (a
// statement of a script carries the comments written above it, markers included).
QString withoutLeadingComments(const QString &sql);

}
