/*
 * Finds a cell of in-memory rows by case-insensitive field name, yielding null for an unknown row
 * or field or a short row.
 */
#include "platform/report/Dataset.h"

namespace report {

QVariant MemoryDataset::value(int row, const QString &field) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    for (int col = 0; col < m_fields.size() && col < m_rows[row].size(); ++col)
        if (m_fields[col].compare(field, Qt::CaseInsensitive) == 0)
            return m_rows[row][col];
    return {};
}

} // namespace report
