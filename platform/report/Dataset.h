#pragma once
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

namespace report {

// A named row source handed to a report by its caller. The report walks the
// rows on its own cursor (a row index), so the caller's current row is
// never moved.
class Dataset
{
public:
    virtual ~Dataset() = default;
    virtual QStringList fieldNames() const = 0;
    virtual int rowCount() const = 0;
    // Null for an unknown field or row.
    virtual QVariant value(int row, const QString &field) const = 0;
};

using DatasetPtr = std::shared_ptr<const Dataset>;

// Rows kept in memory: for callers that copy their rows, and for tests.
class MemoryDataset final : public Dataset
{
public:
    explicit MemoryDataset(QStringList fields) : m_fields(std::move(fields)) {}
    void addRow(QVariantList values) { m_rows.append(std::move(values)); }

    QStringList fieldNames() const override { return m_fields; }
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, const QString &field) const override;

private:
    QStringList m_fields;
    QVector<QVariantList> m_rows;
};

} // namespace report
