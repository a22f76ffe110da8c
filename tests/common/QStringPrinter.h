#pragma once
#include <QString>

#include <ostream>

// How GoogleTest prints a QString in a failure: one definition for every test, since
// tests are linked together.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
