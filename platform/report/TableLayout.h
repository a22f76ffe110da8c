#pragma once
#include "platform/report/PreparedReport.h"
#include <QVariant>
#include <vector>

namespace report {

struct TableCell
{
    QString text;
    QVariant value; // a number or date where the text was one expression
};

using Table = std::vector<std::vector<TableCell>>;

// Text objects of all pages as rows (same top) and columns (same left edge).
Table tableOf(const PreparedReport &report);

} // namespace report
