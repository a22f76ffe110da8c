#pragma once
#include <QString>
#include <QStringView>
#include <optional>

namespace invoice {

class FieldSet;

// The first character of the text that Windows-1251, the text of the database, lacks.
std::optional<char32_t> characterOutsideWindows1251(QStringView text);
// Why the text of a field is refused (a character the database cannot keep); empty when
// it is taken.
QString fieldTextRefusal(QStringView text);
// Why the values of a line are refused (a quantity below zero); empty when they are taken.
QString lineRefusal(const FieldSet &line);

}
