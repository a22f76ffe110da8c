#pragma once
#include "platform/report/PreparedReport.h"
#include <QPointF>
#include <optional>

namespace report {

class Node;
class Scope;

// The drawn form of one template object at an offset (report units) from
// the page's printable origin (millimetres); none for kinds not drawn.
std::optional<PreparedItem> makeItem(const Node &object, Scope &scope, QPointF originMm, QPointF offset);

// Delphi colour number (0x00BBGGRR); system and "none" colours are invalid.
QColor delphiColor(const QString &value, const QColor &fallback);

} // namespace report
